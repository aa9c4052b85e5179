#include "detect/value_scanner.h"

#include <algorithm>

#include "detect/ascii.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

bool is_value_char(char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '.' || c == '/'; }
bool is_group_char(char c) { return is_ascii_digit(c) || is_ascii_upper(c); }
bool has_digit(std::string_view s) { return std::ranges::any_of(s, is_ascii_digit); }

std::size_t alphanumeric_count(std::string_view s) {
  return static_cast<std::size_t>(std::ranges::count_if(s, is_ascii_alphanumeric));
}

bool is_space_at(std::string_view text, std::size_t offset) {
  return offset < text.size() && text[offset] == ' ';
}

// The run of characters from an offset to the next white space; its core is the run
// without the punctuation that may close a value. The run is cut when the two differ.
struct Token {
  std::string_view core;
  std::size_t core_end = 0;
  std::size_t end = 0;
  bool cut() const { return core_end < end; }
};

constexpr std::string_view closing_guillemet = "\u00BB";
constexpr std::string_view closing_punctuation = "(),.:;";

Token token_at(std::string_view text, std::size_t offset) {
  std::size_t end = offset;
  while (end < text.size()) {
    // ASCII white space is the tab to the carriage return and the space; the call to the
    // Unicode layer is for the other characters only.
    const auto byte = static_cast<unsigned char>(text[end]);
    if (byte < 0x80) {
      if (byte == ' ' || (byte >= '\t' && byte <= '\r')) break;
      ++end;
      continue;
    }
    const text::DecodedChar d = text::decode_at(text, end);
    if (text::is_white_space(d.code_point)) break;
    end += d.length;
  }
  std::string_view core = text.substr(offset, end - offset);
  for (;;) {
    if (core.ends_with(closing_guillemet)) {
      core.remove_suffix(closing_guillemet.size());
    } else if (!core.empty() && closing_punctuation.find(core.back()) != std::string_view::npos) {
      core.remove_suffix(1);
    } else {
      break;
    }
  }
  return Token{core, offset + core.size(), end};
}

struct Value {
  std::size_t end = 0;
  std::size_t count = 0;  // ASCII letters and digits taken
  bool has_digit = false;
};

// A short run of capitals ("RG", "AB") joins the number that follows it. Returns whether
// groups may still follow (not after a joined number that closes with punctuation).
bool join_number_after_letters(std::string_view text, const Token& first, Value& value) {
  const std::string_view letters = first.core;
  if (value.has_digit || letters.size() > 3 || !std::ranges::all_of(letters, is_ascii_upper) ||
      !is_space_at(text, first.end)) {
    return true;
  }
  const Token number = token_at(text, first.end + 1);
  if (number.core.empty() || !std::ranges::all_of(number.core, is_value_char) ||
      !has_digit(number.core)) {
    return true;
  }
  value.count += alphanumeric_count(number.core);
  value.has_digit = true;
  value.end = number.core_end;
  return !number.cut();
}

// Further groups separated by single spaces ("2023 00123 45").
void join_groups(std::string_view text, Value& value) {
  while (is_space_at(text, value.end)) {
    const Token group = token_at(text, value.end + 1);
    const std::string_view core = group.core;
    const bool group_has_digit = has_digit(core);
    if (core.empty() || core.size() >= 10 || !std::ranges::all_of(core, is_group_char) ||
        (!group_has_digit && (core.size() >= 4 || value.has_digit))) {
      return;
    }
    value.count += core.size();
    value.has_digit = value.has_digit || group_has_digit;
    value.end = group.core_end;
    if (group.cut()) return;
  }
}

}  // namespace

std::optional<std::size_t> scan_value(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return std::nullopt;
  const Token first = token_at(text, offset);
  if (first.core.empty() || !std::ranges::all_of(first.core, is_value_char)) return std::nullopt;

  Value value{first.core_end, alphanumeric_count(first.core), has_digit(first.core)};
  if (!first.cut() && join_number_after_letters(text, first, value)) join_groups(text, value);
  if (value.count >= 3 && value.has_digit) return value.end;
  return std::nullopt;
}

}  // namespace zephane::detect
