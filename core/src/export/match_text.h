#pragma once

// The form in which the verification compares a produced document with the values that
// were to disappear, and its whole-word search.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/text/term_set.h"

namespace zephane::exporting {

// `text` folded (accents dropped, lower case, "’" as "'"), with the tabs, spaces, "-", "."
// and no-break spaces that stand between two ASCII digits dropped ("06 12 34" gives
// "061234", "12-03-2020" gives "12032020"), and every other run of Unicode white space
// written as one space. Nothing is trimmed. Pure; any thread.
std::string normalize_for_match(std::string_view text);

// Values searched together as whole words: where a value occurs in a text (bytes compared
// exactly) with no letter or digit (Unicode sense) just before or just after it, the ends
// of the text counting as neither, overlapping occurrences examined too. Each text is gone
// through once, whatever the number of values. An empty value is never found. Any thread,
// once made.
class WholeWordSearch {
 public:
  explicit WholeWordSearch(std::span<const std::string> values);

  // The positions in the values of those that `haystack` holds, ascending.
  std::vector<std::size_t> found_in(std::string_view haystack) const;

 private:
  text::TermSet values_;
};

}  // namespace zephane::exporting
