#include "zephane/detect/finding.h"

#include <optional>

#include "detect/word_lists.h"
#include "detect/words.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

bool is_tidied_punctuation(char32_t c) {
  return c == ',' || c == '-' || c == '.' || c == ':' || c == ';';
}

// The end of `text[start, end)` once the trailing characters that `drop` accepts are gone.
template <typename Predicate>
std::size_t trim_end(std::string_view text, std::size_t start, std::size_t end, Predicate drop) {
  while (end > start) {
    // An ASCII byte is a whole character: no stepping back or decoding needed.
    const auto byte = static_cast<unsigned char>(text[end - 1]);
    const std::size_t last = byte < 0x80 ? end - 1 : text::previous_boundary(text, end);
    if (!drop(byte < 0x80 ? byte : text::decode_at(text, last).code_point)) break;
    end = last;
  }
  return end;
}

bool is_tidied(char32_t c) { return text::is_white_space(c) || is_tidied_punctuation(c); }

bool is_white_space(char32_t c) { return text::is_white_space(c); }

bool is_word_char_of_name_line(char32_t c) { return text::is_letter(c) || c == '\'' || c == '-'; }

enum class LineWords { none, all_legal, other };

// Words are runs of letters, "'" and "-"; words under 2 bytes do not count.
LineWords classify_line(std::string_view line) {
  LineWords result = LineWords::none;
  std::size_t i = 0;
  while (i < line.size()) {
    const text::DecodedChar d = char_at(line, i);
    if (!is_word_char_of_name_line(d.code_point)) {
      i += d.length;
      continue;
    }
    const std::size_t word_start = i;
    while (i < line.size()) {
      const text::DecodedChar w = char_at(line, i);
      if (!is_word_char_of_name_line(w.code_point)) break;
      i += w.length;
    }
    const std::string_view word = line.substr(word_start, i - word_start);
    if (word.size() < 2) continue;
    if (!is_legal_vocabulary(word)) return LineWords::other;
    result = LineWords::all_legal;
  }
  return result;
}

// Where a person span ends once a line of legal vocabulary is cut off; none when the
// first line already is one (the span is not a name).
std::optional<std::size_t> cut_before_legal_line(std::string_view text, std::size_t start,
                                                 std::size_t end) {
  std::size_t line_start = start;
  for (std::size_t line_index = 0;; ++line_index) {
    const std::size_t line_feed = text.substr(0, end).find('\n', line_start);
    const std::size_t line_end = line_feed == std::string_view::npos ? end : line_feed;
    const LineWords words = classify_line(text.substr(line_start, line_end - line_start));
    if (words == LineWords::all_legal) {
      if (line_index == 0) return std::nullopt;
      return trim_end(text, start, line_start, is_white_space);
    }
    if (line_feed == std::string_view::npos) return end;
    line_start = line_feed + 1;
  }
}

// National form of a French number written with its country code: "33" or "0033" becomes
// "0", and the "0" often written after the code, as in "+33 (0)6", is dropped.
std::string telephone_digits(std::string_view span) {
  std::string digits;
  for (char c : span) {
    if (c >= '0' && c <= '9') digits += c;
  }
  std::size_t code_length = 0;
  if (digits.starts_with("33")) {
    code_length = 2;
  } else if (digits.starts_with("0033")) {
    code_length = 4;
  } else {
    return digits;
  }
  std::string_view national = std::string_view(digits).substr(code_length);
  if (national.starts_with('0')) national.remove_prefix(1);
  std::string key = "0";
  key += national;
  return key;
}

}  // namespace

std::string normalised_value(Category category, std::string_view span) {
  if (category == Category::telephone) return telephone_digits(span);
  return text::match_key(span);
}

void push_finding(std::vector<Finding>& findings, std::string_view text, std::uint64_t start,
                  std::uint64_t end, Category category, std::string_view reason) {
  if (start > end || end > text.size() || !text::is_boundary(text, start) ||
      !text::is_boundary(text, end)) {
    return;
  }
  end = trim_end(text, start, end, is_tidied);
  if (category == Category::personne && end > start) {
    const std::optional<std::size_t> cut = cut_before_legal_line(text, start, end);
    if (!cut) return;
    end = *cut;
  }
  if (end == start) return;

  const std::string_view span = text.substr(start, end - start);
  // The key is built in one buffer sized for the prefix and the span, which nearly always
  // holds it: no value string to copy after the prefix.
  const std::string_view prefix = category_prefix(category);
  std::string key;
  key.reserve(prefix.size() + 1 + span.size());
  key += prefix;
  key += ':';
  if (category == Category::telephone) {
    key += telephone_digits(span);
  } else {
    text::append_match_key(key, span);
  }
  // Built in place: a finding holds three strings, and most rules add many.
  findings.emplace_back(std::string(span), std::string(reason), std::move(key), start, end,
                        category != Category::date, category);
}

}  // namespace zephane::detect
