#include "command/first_screen.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <set>
#include <string_view>

namespace zephane::app {

namespace {

// Within reach of the first view: the pages near a PDF's first one at its smallest fitted
// zoom, a few slices of a sheet's rows, the paragraphs of a text's first screens.
constexpr std::uint16_t first_pages = 3;
constexpr std::uint32_t first_rows = 120;
constexpr std::uint32_t first_blocks = 200;

// The label of the blocks that hold the sheets' names, which the sheet tabs show.
constexpr std::string_view sheet_names_label = "Noms des onglets";

bool is_page_view(const document::Analysis& analysis) {
  return analysis.format == document::pdf_analysis_format ||
         analysis.format == document::image_analysis_format;
}

bool is_sheet_view(const document::Analysis& analysis) {
  return (analysis.format == "xlsx" || analysis.format == "csv") && !analysis.sheets.empty();
}

template <typename Keep>
std::vector<document::Detection> detections_where(const document::Analysis& analysis, Keep keep) {
  std::vector<document::Detection> kept;
  std::ranges::copy_if(analysis.detections, std::back_inserter(kept), keep);
  return kept;
}

// The first sheet's first rows and what they show; the other sheets without their cells.
void keep_first_rows(const document::Analysis& analysis, document::Analysis& first) {
  const document::SheetView& sheet = analysis.sheets.front();
  std::uint32_t first_row = std::numeric_limits<std::uint32_t>::max();
  for (const document::CellView& cell : sheet.cells) first_row = std::min(first_row, cell.row);
  const std::uint32_t last_row = std::max(first_rows, first_row);
  std::set<std::uint32_t> shown_blocks;
  for (const document::SheetView& view : analysis.sheets) {
    first.sheets.push_back({.name = view.name,
                            .hidden = view.hidden,
                            .rows = view.rows,
                            .cols = view.cols,
                            .cells = {},
                            .truncated = view.truncated,
                            .total_rows = view.total_rows});
  }
  for (const document::CellView& cell : sheet.cells) {
    if (cell.row > last_row) continue;
    first.sheets.front().cells.push_back(cell);
    if (cell.block) shown_blocks.insert(*cell.block);
  }
  for (const document::TextBlock& block : analysis.blocks) {
    if (shown_blocks.contains(block.index) || block.label == sheet_names_label) {
      first.blocks.push_back(block);
    }
  }
  first.detections = detections_where(analysis, [&](const document::Detection& d) {
    return d.cell.has_value() || (d.block && shown_blocks.contains(*d.block));
  });
}

}  // namespace

document::Analysis first_screen_of(const document::Analysis& analysis) {
  document::Analysis first{.pages = analysis.pages,
                           .detections = {},
                           .warnings = analysis.warnings,
                           .ocr_pages = analysis.ocr_pages,
                           .format = analysis.format,
                           .blocks = {},
                           .classification = analysis.classification,
                           .sheets = {}};
  if (is_page_view(analysis)) {
    first.sheets = analysis.sheets;
    first.detections = detections_where(
        analysis, [](const document::Detection& d) { return d.page < first_pages; });
    return first;
  }
  if (is_sheet_view(analysis)) {
    keep_first_rows(analysis, first);
    return first;
  }
  first.sheets = analysis.sheets;
  for (const document::TextBlock& block : analysis.blocks) {
    if (block.index < first_blocks) first.blocks.push_back(block);
  }
  first.detections = detections_where(
      analysis, [](const document::Detection& d) { return d.block && *d.block < first_blocks; });
  return first;
}

}  // namespace zephane::app
