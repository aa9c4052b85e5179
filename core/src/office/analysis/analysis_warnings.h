#pragma once

// The notes an Office analysis adds about what a document holds beyond its analysed text.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zephane/document/sheet_view.h"
#include "zephane/office/office_document.h"
#include "zephane/office/text_blocks.h"

namespace zephane::office::detail {

// The notes on images, embedded objects, the workbook's numbers, pivot tables, charts,
// external links, connections and revisions, and on a document without text, in that
// order, at most one each.
std::vector<std::string> office_warnings(const OfficeDocument& document,
                                         std::span<const document::TextBlock> blocks);

// The note on hidden sheets, when some view is hidden.
std::optional<std::string> hidden_sheets_warning(std::span<const document::SheetView> sheets);

}  // namespace zephane::office::detail
