#pragma once

// The words of a page read by OCR, read as the text layer reads a page: each region (a
// column, a table's cell) whole, its lines joined where they wrap.

#include <vector>

#include "zephane/document/analysis.h"
#include "zephane/pdf/engine.h"
#include "zephane/pdf/page_char.h"
#include "zephane/result.h"

namespace zephane::pdf {

// `chars` as ocr_characters makes them (recognised lines in reading order, a generated " "
// between words and "\r", "\n" between lines), read region by region: the regions found
// from the gaps between the words and from `rules`, the lines drawn on the page (boxes in
// points, origin at the bottom left), a cell before the next cell of its row; a generated
// " " where a line wraps inside its region (nothing after a hyphen or inside a word), "\r",
// "\n" between regions and lines. A character recognised on a drawn rule (a border read as
// "|") is the rule and is left out, and white space kept inside a word parts it as a space
// does. Error: the engine's description of the failure.
Result<std::vector<PageChar>> read_in_regions(PdfEngine& engine, const std::vector<PageChar>& chars,
                                              const std::vector<document::Box>& rules);

}  // namespace zephane::pdf
