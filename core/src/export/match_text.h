#pragma once

// The form in which the verification compares a produced document with the values that
// were to disappear, and its whole-word search.

#include <string>
#include <string_view>

namespace zephane::exporting {

// `text` folded (accents dropped, lower case, "’" as "'"), with the tabs, spaces, "-", "."
// and no-break spaces that stand between two ASCII digits dropped ("06 12 34" gives
// "061234", "12-03-2020" gives "12032020"), and every other run of Unicode white space
// written as one space. Nothing is trimmed. Pure; any thread.
std::string normalize_for_match(std::string_view text);

// Whether `needle` occurs in `haystack` (bytes compared exactly) with no letter or digit
// (Unicode sense) just before or just after it; the ends of the haystack count as
// neither. Overlapping occurrences are examined too. An empty needle is never found.
// Pure; any thread.
bool find_whole_words(std::string_view haystack, std::string_view needle);

}  // namespace zephane::exporting
