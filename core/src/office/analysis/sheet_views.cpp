#include "zephane/office/sheet_views.h"

#include <algorithm>

#include "office/reading/csv.h"
#include "office/reading/workbook.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

bool is_blank(std::string_view text) { return text::trim_white_space(text).empty(); }

bool in_rows(std::uint32_t row, const SheetWindow& window) {
  return row >= window.first && row <= window.last;
}

// Counts a non-blank cell in the view, shown when it lies in the window.
void place_cell(document::SheetView& view, const SheetWindow& window, document::CellView cell) {
  view.total_rows = std::max(view.total_rows, cell.row);
  if (!in_rows(cell.row, window) || cell.col > sheet_view_columns) {
    view.truncated = true;
    return;
  }
  view.rows = std::max(view.rows, cell.row);
  view.cols = std::max(view.cols, cell.col);
  view.cells.push_back(std::move(cell));
}

// A cell kept for the later pages of rows: without its text where its block holds it.
document::KeptCell kept_cell(const document::CellView& cell) {
  return {cell.row, cell.col, cell.block, cell.block ? std::string() : cell.text};
}

void fill_sheet_view(document::SheetView& view, const OfficePackage& package, std::uint64_t part,
                     const CellTextIndex& index, const StyleKinds& style_kinds) {
  std::vector<document::KeptCell> kept;
  for (const CellRecord& cell : sheet_cells(package.parts[part].events)) {
    auto shown = displayed_cell_text(cell, part, index, package.paragraphs, style_kinds);
    if (!shown || is_blank(shown->text)) continue;
    std::optional<std::uint32_t> block;
    if (shown->block) block = static_cast<std::uint32_t>(*shown->block);
    document::CellView view_cell{cell.row, cell.column, std::move(shown->text), block, {}, {}};
    if (view_cell.col <= sheet_view_columns) kept.push_back(kept_cell(view_cell));
    place_cell(view, default_sheet_window, std::move(view_cell));
  }
  view.kept = document::KeptCells(std::move(kept));
}

}  // namespace

std::vector<document::SheetView> sheet_views(const OfficePackage& package) {
  const CellTextIndex index = read_shared_strings(package.parts, package.paragraphs);
  const StyleKinds style_kinds = read_cell_styles(package.entries);
  std::vector<document::SheetView> views;
  for (std::uint64_t s = 0; s < package.sheets.size(); ++s) {
    const SheetInfo& sheet = package.sheets[s];
    document::SheetView& view = views.emplace_back();
    view.name = sheet.name;
    view.hidden = sheet.hidden;
    if (!sheet.part || *sheet.part >= package.parts.size()) continue;
    fill_sheet_view(view, package, *sheet.part, index, style_kinds);
  }
  return views;
}

document::SheetView csv_sheet_view(std::span<const document::TextBlock> blocks, char delimiter,
                                   std::optional<SheetWindow> window) {
  const SheetWindow rows = window.value_or(default_sheet_window);
  document::SheetView view;
  view.name = "Tableau";
  for (const document::TextBlock& block : blocks) {
    if (is_blank(block.text)) continue;
    const std::uint32_t row = block.index + 1;
    view.total_rows = std::max(view.total_rows, row);
    if (!in_rows(row, rows)) {
      view.truncated = true;
      continue;
    }
    const std::u32string chars = text::decode_chars(block.text);
    const std::vector<CharRange> fields =
        split_csv_fields(chars, static_cast<unsigned char>(delimiter));
    std::uint32_t col = 0;
    for (const CharRange& field : fields) {
      ++col;
      std::string field_text = collect_chars(chars, field).value_or(std::string());
      if (is_blank(field_text)) continue;
      place_cell(
          view, rows,
          document::CellView{row, col, std::move(field_text), block.index, field.start, field.end});
    }
  }
  return view;
}

}  // namespace zephane::office
