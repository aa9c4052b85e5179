#include "export/match_text.h"

#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::exporting {

namespace {

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Characters that may separate the groups of a number written for people.
bool is_digit_separator(char32_t c) {
  return c == U'\t' || c == U' ' || c == U'-' || c == U'.' || c == U'\u00A0';
}

// The end of the run of separators that starts at `offset`.
std::size_t separators_end(std::string_view text, std::size_t offset) {
  while (offset < text.size()) {
    const text::DecodedChar c = text::decode_at(text, offset);
    if (!is_digit_separator(c.code_point)) break;
    offset += c.length;
  }
  return offset;
}

bool digit_at(std::string_view text, std::size_t offset) {
  return offset < text.size() && is_ascii_digit(text::decode_at(text, offset).code_point);
}

bool is_word_char_at(std::string_view text, std::size_t offset) {
  return text::is_alphanumeric(text::decode_at(text, offset).code_point);
}

}  // namespace

std::string normalize_for_match(std::string_view text) {
  const std::string folded = text::fold_text(text);
  std::string result;
  result.reserve(folded.size());
  // Where a run of separators that must be kept ends: it is not scanned again.
  std::size_t kept_run_end = 0;
  for (std::size_t offset = 0; offset < folded.size();) {
    const text::DecodedChar c = text::decode_at(folded, offset);
    if (offset >= kept_run_end && is_digit_separator(c.code_point) && !result.empty() &&
        result.back() >= '0' && result.back() <= '9') {
      const std::size_t run_end = separators_end(folded, offset);
      if (digit_at(folded, run_end)) {
        offset = run_end;  // the digits on both sides belong to one number
        continue;
      }
      kept_run_end = run_end;
    }
    if (text::is_white_space(c.code_point)) {
      if (result.empty() || result.back() != ' ') result += ' ';
    } else {
      result.append(folded, offset, c.length);
    }
    offset += c.length;
  }
  return result;
}

bool find_whole_words(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return false;
  std::size_t from = 0;
  while (true) {
    const std::size_t found = haystack.find(needle, from);
    if (found == std::string_view::npos) return false;
    const std::size_t end = found + needle.size();
    const bool free_before =
        found == 0 || !is_word_char_at(haystack, text::previous_boundary(haystack, found));
    const bool free_after = end >= haystack.size() || !is_word_char_at(haystack, end);
    if (free_before && free_after) return true;
    from = found + text::decode_at(haystack, found).length;
  }
}

}  // namespace zephane::exporting
