#pragma once

// The first screen of an opened document: what the window's page draws of it before the
// rest of a long answer has crossed, so that a large document shows as soon as the host
// has it.

#include <cstddef>

#include "zephane/document/analysis.h"

namespace zephane::app {

// An answer longer than this crosses into the page in parts, an opened document's with its
// first screen ahead.
inline constexpr std::size_t long_answer_bytes = std::size_t{1} << 20;

// The analysis of what the page shows first of a document, the rest left out: for a PDF or
// a picture, its first pages' detections, with every page; for a workbook or a delimited
// file, its first sheet's first rows (and at least the first row that holds a cell), the
// text blocks they show and the sheets' names, with their detections and every cell chosen
// whole, the other sheets without their cells; for other documents, their first blocks and
// their detections.
document::Analysis first_screen_of(const document::Analysis& analysis);

}  // namespace zephane::app
