#pragma once

// The forms of a found value written with "+" or "%20" between its words, as a link's
// visible text writes a street or a name ("12+Rue+des+Lilas", "4%20All%C3%A9e%20des").

#include <string_view>
#include <vector>

#include "zephane/detect/finding.h"

namespace zephane::detect {

// Adds to `findings` (sorted by start, without overlaps) a finding for each place of `text`
// where the words of a finding of two words or more follow one another joined by "+" or
// "%20", the other escapes of a link decoded and letters compared as match_key compares them:
// the value's key and category, whether it is treated, and the reason "Même {0} que « {1} »"
// with the word of its category. The whole form wins over the findings of its parts. Leaves
// `findings` sorted by start, without overlaps. Never fails.
void add_joined_forms(std::string_view text, std::vector<Finding>& findings);

}  // namespace zephane::detect
