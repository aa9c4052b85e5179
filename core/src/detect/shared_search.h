#pragma once

// The rule engine over one text folded once: detection searches the user's terms and then,
// through the same search, every known value in the same text.

#include <string_view>
#include <vector>

#include "zephane/detect/detect.h"
#include "zephane/detect/finding.h"
#include "zephane/detect/terms.h"
#include "zephane/text/folding.h"

namespace zephane::detect {

// run_detectors, searching the user's terms with `search` (made for `text`), the fixed
// rules' findings moved out of `fixed` when given.
std::vector<Finding> run_detectors(std::string_view text, const TermsList& terms,
                                   const TypeDefaults& type, const text::TermSearch& search,
                                   FixedFindings* fixed, SearchProblems* problems);

}  // namespace zephane::detect
