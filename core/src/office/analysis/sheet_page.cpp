#include "office/reading/csv.h"
#include "zephane/office/sheet_views.h"

namespace zephane::office {
namespace {

std::vector<document::CellView> workbook_page(const document::Analysis& analysis,
                                              const document::SheetView& view, std::uint32_t first,
                                              std::uint32_t last) {
  std::vector<document::CellView> cells;
  for (const document::KeptCell& cell : view.kept.cells()) {
    if (cell.row < first || cell.row > last) continue;
    const bool of_block = cell.block && *cell.block < analysis.blocks.size();
    cells.push_back({cell.row,
                     cell.col,
                     of_block ? analysis.blocks[*cell.block].text : cell.text,
                     cell.block,
                     {},
                     {}});
  }
  return cells;
}

}  // namespace

Result<std::vector<document::CellView>> sheet_page(const document::Analysis& analysis,
                                                   std::uint32_t sheet, std::uint32_t first,
                                                   std::uint32_t last) {
  if (analysis.format == document::analysis_format(document::DocumentKind::delimited)) {
    const SheetWindow window{sheet, first, last};
    return csv_sheet_view(analysis.blocks, detect_csv_delimiter(analysis.blocks), window).cells;
  }
  if (analysis.format != document::analysis_format(document::DocumentKind::excel)) {
    return fail("Classeur Excel attendu.");
  }
  if (sheet >= analysis.sheets.size()) return fail("Onglet introuvable");
  return workbook_page(analysis, analysis.sheets[sheet], first, last);
}

}  // namespace zephane::office
