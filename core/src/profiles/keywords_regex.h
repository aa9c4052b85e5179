#pragma once

// The keywords of a field searched alone, as a cheap first test before the field's own
// pattern: every match of that pattern holds a match of its keywords.

#include <string_view>

#include "zephane/result.h"
#include "zephane/text/regex.h"

namespace zephane::profiles {

// `keywords` (a field's pattern fragment) alone, caseless, from the same process-wide cache
// as the field patterns; never null on success, an error when the fragment does not compile
// alone. With `boundary_before`, only where the field patterns place them: where they begin
// with a word character, at a word boundary. Any thread.
Result<const text::Regex*> keywords_regex(std::string_view keywords, bool boundary_before);

}  // namespace zephane::profiles
