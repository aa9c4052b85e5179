#pragma once

// Delimited text: the delimiter of a file, the fields of a line and the text of a range
// of characters. The analysis, the sheet views, the sheet paging and the selections all
// cut lines with these, so the positions they exchange agree.
//
// Positions are character positions (Unicode scalar values) from 0, ranges end-exclusive.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/office/text_blocks.h"
#include "zephane/result.h"

namespace zephane::office {

struct CharRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const CharRange&, const CharRange&) = default;
};

// One of ";", ",", tab and "|", by their counts outside double quotes in the first
// non-blank line (a tie goes to the later of that order); ";" when that line has none of
// them or when every line is blank. Pure.
char detect_csv_delimiter(std::span<const document::TextBlock> blocks);

// The field ranges of a line, never empty: an empty line gives (0, 0). A quoted field's
// range is its raw content between the quotes (doubled quotes stay doubled); characters
// between a closing quote and the next delimiter belong to no field. Pure.
std::vector<CharRange> split_csv_fields(std::u32string_view line, char32_t delimiter);

// The UTF-8 text of the characters of `range`. The range may come from the interface, so
// it is checked: one outside `chars` or reversed gives a French message. Pure.
Result<std::string> collect_chars(std::u32string_view chars, CharRange range);

}  // namespace zephane::office
