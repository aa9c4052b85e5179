#pragma once

// The notes an Office analysis gives on a damaged package, as the opening of a damaged PDF
// names its pages: what could be read only in part, and what the package lists but lacks.

#include <string>
#include <vector>

#include "zephane/office/office_document.h"

namespace zephane::office::detail {

// In this order, each when it has something to name: the slides, the sheets and the other
// parts read in part; the slides and the sheets listed but absent; the sheets whose texts
// are absent.
std::vector<std::string> damage_warnings(const OfficeDocument& document);

}  // namespace zephane::office::detail
