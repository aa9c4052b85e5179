#include "detect/hyphenated_surnames.h"

#include <algorithm>

#include "detect/words.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

constexpr std::size_t min_surname_letters = 4;

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the character that ends right before `at`.
std::size_t previous_char(std::string_view text, std::size_t at) {
  do --at;
  while (at > 0 && is_continuation_byte(text[at]));
  return at;
}

bool letter_at(std::string_view text, std::size_t at) {
  return at < text.size() && text::is_letter(char_at(text, at).code_point);
}

// The word of letters and hyphens around the hyphen at `hyphen`, when a letter stands on
// each side of it; an empty range otherwise.
std::pair<std::size_t, std::size_t> word_around(std::string_view text, std::size_t hyphen) {
  if (hyphen == 0 || !letter_at(text, previous_char(text, hyphen)) ||
      !letter_at(text, hyphen + 1)) {
    return {hyphen, hyphen};
  }
  std::size_t start = hyphen;
  while (start > 0) {
    const std::size_t before = previous_char(text, start);
    if (text[before] != '-' && !letter_at(text, before)) break;
    start = before;
  }
  std::size_t end = hyphen;
  while (end < text.size() && (text[end] == '-' || letter_at(text, end))) {
    end += char_at(text, end).length;
  }
  while (end > start && text[end - 1] == '-') --end;
  return {start, end};
}

}  // namespace

void HyphenatedSurnames::add(std::string_view surname, std::size_t value) {
  if (surname.find('-') != std::string_view::npos) return;
  std::string key = text::match_key(surname);
  if (key.size() < min_surname_letters) return;
  values_.try_emplace(std::move(key), value);
}

std::vector<HyphenatedForm> HyphenatedSurnames::forms_in(std::string_view text) const {
  std::vector<HyphenatedForm> forms;
  if (values_.empty()) return forms;
  for (std::size_t hyphen = text.find('-'); hyphen != std::string_view::npos;) {
    const auto [start, end] = word_around(text, hyphen);
    hyphen = text.find('-', std::max(end, hyphen + 1));
    if (start == end || !text::is_upper(char_at(text, start).code_point)) continue;
    const auto value = values_.find(text::match_key(text.substr(start, end - start)));
    if (value != values_.end()) forms.push_back({start, end, value->second});
  }
  return forms;
}

}  // namespace zephane::detect
