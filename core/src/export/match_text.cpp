#include "export/match_text.h"

#include <algorithm>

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

WholeWordSearch::WholeWordSearch(std::span<const std::string> values) {
  for (const std::string& value : values) values_.add(value);
}

std::vector<std::size_t> WholeWordSearch::found_in(std::string_view haystack) const {
  std::vector<std::size_t> found;
  for (const text::TermHit& hit : values_.find_all(haystack)) found.push_back(hit.term);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace zephane::exporting
