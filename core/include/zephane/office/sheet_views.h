#pragma once

// The sheet views of a workbook or a delimited file with their window of rows, and the
// paging through one sheet that the interface asks for.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "zephane/document/analysis.h"
#include "zephane/document/sheet_view.h"
#include "zephane/office/office_document.h"
#include "zephane/office/text_blocks.h"
#include "zephane/result.h"

namespace zephane::office {

// Rows `first` to `last`, both included, of the sheet at position `sheet` (a workbook)
// or of the file (a delimited file, where `sheet` plays no part).
struct SheetWindow {
  std::uint64_t sheet = 0;
  std::uint32_t first = 1;
  std::uint32_t last = 1000;
};

inline constexpr std::uint32_t sheet_view_columns = 60;
inline constexpr SheetWindow default_sheet_window{0, 1, 1000};

// One view per sheet of a workbook, in sheet order, each showing its rows 1 to 1000 and
// keeping every cell of its first 60 columns for its later pages. A cell's block is its
// paragraph's position, which is also the index of its text block. Pure.
std::vector<document::SheetView> sheet_views(const OfficePackage& package);

// The single view "Tableau" of a delimited file, one row per line (line k is row k + 1),
// one column per field. Pure.
document::SheetView csv_sheet_view(std::span<const document::TextBlock> blocks, char delimiter,
                                   std::optional<SheetWindow> window = std::nullopt);

// The cells of rows `first` to `last` (both included, from 1) of the sheet at position
// `sheet` (from 0) of an analysed workbook, or of an analysed delimited file whose every
// `sheet` gives the same cells, as reading the document again would give them: from the
// cells its views keep and from its blocks, without reading it again. Fails with "Classeur
// Excel attendu." for another kind of document, or "Onglet introuvable" for a position past
// the last sheet. Pure; any thread.
Result<std::vector<document::CellView>> sheet_page(const document::Analysis& analysis,
                                                   std::uint32_t sheet, std::uint32_t first,
                                                   std::uint32_t last);

}  // namespace zephane::office
