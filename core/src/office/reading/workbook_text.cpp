/*
 * Finds the paragraph that stands for a cell, and the text that the cell shows.
 * read_shared_strings builds the index behind the lookups: string_cell_paragraph resolves cells
 * that hold text, cell_paragraph also finds paragraphs filed under the cell's reference, and
 * displayed_cell_text falls back on the cell's own value. sheet_cell_text runs the whole chain for
 * one reference. The index stores places in `paragraphs`, so lookups need the list it was built
 * from, and a new index after paragraphs are added.
 */
#include <algorithm>

#include "office/reading/workbook.h"
#include "office/reading/workbook_detail.h"
#include "zephane/text/unicode.h"

namespace zephane::office {

CellTextIndex read_shared_strings(std::span<const XmlPart> parts,
                                  std::span<const Paragraph> paragraphs) {
  CellTextIndex index;
  for (std::uint64_t k = 0; k < paragraphs.size(); ++k) {
    const Paragraph& paragraph = paragraphs[k];
    // The bound on the part is tested before `parts` is read with it. When two paragraphs claim
    // the same shared index, the later one wins.
    if (paragraph.shared_index && paragraph.part < parts.size() &&
        parts[paragraph.part].name.ends_with("sharedStrings.xml")) {
      index.by_shared_index[*paragraph.shared_index] = k;
    }
    // The part belongs to the key because each sheet can have its own A1.
    if (paragraph.cell_ref) index.by_cell[{paragraph.part, *paragraph.cell_ref}] = k;
  }
  return index;
}

std::optional<std::uint64_t> string_cell_paragraph(const CellRecord& cell, std::uint64_t part,
                                                   const CellTextIndex& index,
                                                   std::span<const Paragraph> paragraphs) {
  std::optional<std::uint64_t> found;
  // A string written in the cell without a formula is text as an inline string is.
  if (cell.cell_type == "inlineStr" || (cell.cell_type == "str" && !cell.has_formula)) {
    const auto entry = index.by_cell.find({part, cell.reference});
    if (entry != index.by_cell.end()) found = entry->second;
  } else if (cell.cell_type == "s") {
    // read_unsigned refuses blanks, so they are trimmed first: " 12 " gives position 12, while an
    // empty or negative value gives none and the cell has no paragraph.
    const auto position = detail::read_unsigned(text::trim_white_space(cell.value), UINT64_MAX);
    const auto entry =
        position ? index.by_shared_index.find(*position) : index.by_shared_index.end();
    if (entry != index.by_shared_index.end()) found = entry->second;
  }
  // Guards against an index built from a longer list than the one given.
  if (!found || *found >= paragraphs.size()) return std::nullopt;
  return found;
}

std::optional<CellText> cell_text(const CellRecord& cell, std::uint64_t part,
                                  const CellTextIndex& index,
                                  std::span<const Paragraph> paragraphs) {
  const auto found = string_cell_paragraph(cell, part, index, paragraphs);
  if (!found) return std::nullopt;
  return CellText{paragraphs[*found].text(), *found};
}

std::optional<std::uint64_t> cell_paragraph(const CellRecord& cell, std::uint64_t part,
                                            const CellTextIndex& index,
                                            std::span<const Paragraph> paragraphs) {
  if (auto found = string_cell_paragraph(cell, part, index, paragraphs)) return found;
  // Reached by formula strings and by numbers, whose paragraphs are known by cell reference only;
  // without this step they would show their raw value and no block.
  const auto added = index.by_cell.find({part, cell.reference});
  if (added == index.by_cell.end() || added->second >= paragraphs.size()) return std::nullopt;
  return added->second;
}

std::optional<SheetCellText> displayed_cell_text(const CellRecord& cell, std::uint64_t part,
                                                 const CellTextIndex& index,
                                                 std::span<const Paragraph> paragraphs,
                                                 const StyleKinds& style_kinds) {
  // The paragraph's text goes before the value in the cell, and its place is returned as the
  // block.
  if (const auto k = cell_paragraph(cell, part, index, paragraphs)) {
    return SheetCellText{paragraphs[*k].text(), *k};
  }
  // The value of an "s" cell is a position in the shared strings, so showing it would pass off
  // "12" as the cell's text.
  if (cell.cell_type == "inlineStr" || cell.cell_type == "s") return std::nullopt;
  if (cell.cell_type == "str" || cell.cell_type == "e") return SheetCellText{cell.value, {}};
  if (cell.cell_type == "b") {
    return SheetCellText{text::trim_white_space(cell.value) == "1" ? "VRAI" : "FAUX", {}};
  }
  return SheetCellText{format_cell_number(cell, style_kinds), {}};
}

std::optional<SheetCellText> shown_cell_text(const CellRecord& cell, std::uint64_t part,
                                             const CellTextIndex& index,
                                             std::span<const Paragraph> paragraphs,
                                             const StyleKinds& style_kinds) {
  auto shown = displayed_cell_text(cell, part, index, paragraphs, style_kinds);
  // Blank text counts as nothing shown, unless a paragraph stands behind it: the caller still
  // needs that block.
  if (shown && !shown->block && text::trim_white_space(shown->text).empty()) return std::nullopt;
  return shown;
}

std::optional<SheetCellText> sheet_cell_text(std::span<const ZipEntry> entries,
                                             std::span<const XmlPart> parts,
                                             std::span<const Paragraph> paragraphs,
                                             std::uint64_t part, std::string_view reference) {
  if (part >= parts.size()) return std::nullopt;
  // The index, the styles and the sheet's cells are all read anew on each call, which is costly
  // when repeated over many cells.
  const CellTextIndex index = read_shared_strings(parts, paragraphs);
  const StyleKinds style_kinds = read_cell_styles(entries);
  const std::vector<CellRecord> cells = sheet_cells(parts[part].events);
  const auto cell = std::find_if(cells.begin(), cells.end(), [reference](const CellRecord& c) {
    return c.reference == reference;
  });
  if (cell == cells.end()) return std::nullopt;
  return shown_cell_text(*cell, part, index, paragraphs, style_kinds);
}

}  // namespace zephane::office
