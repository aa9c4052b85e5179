#pragma once

// The rule engine and the propagation of known values over one text folded once: detection
// searches the user's terms and then every known value in the same text.

#include <string_view>
#include <vector>

#include "zephane/detect/detect.h"
#include "zephane/detect/finding.h"
#include "zephane/detect/terms.h"
#include "zephane/text/folding.h"

namespace zephane::detect {

// run_detectors, searching the user's terms with `search` (made for `text`).
std::vector<Finding> run_detectors(std::string_view text, const TermsList& terms,
                                   const TypeDefaults& type, const text::TermSearch& search,
                                   SearchProblems* problems);

// propagate_detections, searching the known values with `search` (made for `text`). `known`
// may be `findings` itself: it is read in full before `findings` changes.
void propagate_detections(std::string_view text, std::vector<Finding>& findings,
                          const std::vector<Finding>& known, const text::TermSearch& search);

}  // namespace zephane::detect
