/*
 * Lists the sheets of the workbook, then walks their cells to append paragraphs or to measure
 * text. read_sheet_list follows each sheet's relationship to a place in `parts`; the other
 * functions take that list with the same `parts` and skip a sheet that has no parsed part.
 * Appended paragraphs carry the part and the cell reference under which read_shared_strings files
 * them, so an index built before an append does not know the new ones.
 */
#include <algorithm>
#include <unordered_map>

#include "office/analysis/column_rules.h"
#include "office/reading/relationships.h"
#include "office/reading/workbook.h"
#include "office/reading/workbook_detail.h"
#include "zephane/office/text_blocks.h"
#include "zephane/text/unicode.h"

namespace zephane::office::detail {
namespace {

constexpr std::string_view workbook_part = "xl/workbook.xml";
constexpr std::string_view workbook_relationships = "xl/_rels/workbook.xml.rels";
constexpr std::string_view workbook_folder = "xl/";

bool is_open_or_empty(const XmlEvent& event) {
  return event.kind == XmlEventKind::start_tag || event.kind == XmlEventKind::empty_tag;
}

std::optional<std::uint64_t> part_named(std::span<const XmlPart> parts, std::string_view name) {
  for (std::uint64_t i = 0; i < parts.size(); ++i) {
    if (parts[i].name == name) return i;
  }
  return std::nullopt;
}

// Callers test has_value_text first, so that the run is tied to a value event that exists.
Paragraph cell_paragraph(const XmlPart& part, std::uint64_t part_index, const CellRecord& cell,
                         std::string text) {
  Paragraph paragraph;
  paragraph.label = part_label(document::DocumentKind::excel, part.name);
  paragraph.runs.push_back(Run{cell.value_event, std::move(text)});
  paragraph.cell_ref = cell.reference;
  paragraph.part = part_index;
  return paragraph;
}

// Trimming serves the test alone: a text of blanks is refused, while the blanks around a real text
// stay in it.
bool has_value_text(const CellRecord& cell) {
  return cell.value_event && !text::trim_white_space(cell.value).empty();
}

}  // namespace

std::vector<SheetInfo> read_sheet_list(std::span<const ZipEntry> entries,
                                       std::span<const XmlPart> parts) {
  std::vector<SheetInfo> sheets;
  const ZipEntry* workbook = find_entry(entries, workbook_part);
  if (!workbook) return sheets;
  const auto paths = relationship_paths(entries, workbook_relationships, workbook_folder);
  for (const XmlEvent& event : lenient_events(*workbook)) {
    if (!is_open_or_empty(event) || event.local_name() != "sheet") continue;
    SheetInfo sheet;
    sheet.name = xml_attr(event, "name").value_or("");
    const auto state = xml_attr(event, "state");
    // A sheet without the attribute is visible; any value but "visible" hides it, "veryHidden" as
    // well as "hidden".
    sheet.hidden = state && *state != "visible";
    const auto id = relationship_id(event);
    // A sheet without a relationship id ends up like one whose id is unknown: no part, marked
    // missing, but still listed, so that places in the list follow the workbook order.
    const auto path = id ? paths.find(*id) : paths.end();
    if (path != paths.end()) sheet.part = part_named(parts, path->second);
    // A chart sheet names a member that is no worksheet: it is there all the same.
    sheet.missing = path == paths.end() || !find_entry(entries, path->second);
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

std::vector<std::uint64_t> sheets_without_shared_strings(std::span<const XmlPart> parts,
                                                         std::span<const SheetInfo> sheets) {
  std::vector<std::uint64_t> without;
  // One shared strings part, in whatever folder, settles the question for all sheets and spares
  // parsing their cells.
  if (std::ranges::any_of(
          parts, [](const XmlPart& part) { return part.name.ends_with("sharedStrings.xml"); })) {
    return without;
  }
  for (std::uint64_t k = 0; k < sheets.size(); ++k) {
    if (!sheets[k].part) continue;
    const std::vector<CellRecord> cells = sheet_cells(parts[*sheets[k].part].events);
    if (std::ranges::any_of(cells, [](const CellRecord& cell) { return cell.cell_type == "s"; })) {
      without.push_back(k);
    }
  }
  return without;
}

std::uint64_t cell_text_bytes(std::span<const XmlPart> parts, std::span<const Paragraph> paragraphs,
                              std::span<const SheetInfo> sheets, std::uint64_t limit) {
  const CellTextIndex index = read_shared_strings(parts, paragraphs);
  // Sizes are added up once per paragraph, since many cells can show the same shared string: 20
  // bytes shown by 3 cells count 60.
  std::vector<std::uint64_t> sizes(paragraphs.size());
  for (std::size_t k = 0; k < paragraphs.size(); ++k) {
    for (const Run& run : paragraphs[k].runs) sizes[k] += run.text.size();
  }
  std::uint64_t total = 0;
  for (const SheetInfo& sheet : sheets) {
    if (!sheet.part) continue;
    for (const CellRecord& cell : sheet_cells(parts[*sheet.part].events)) {
      // Numbers and the string results of formulas find no paragraph here and add nothing.
      if (const auto k = string_cell_paragraph(cell, *sheet.part, index, paragraphs)) {
        total += sizes[*k];
        // The value returned here is only a partial sum, good for comparing with `limit` and not
        // as the real size.
        if (total > limit) return total;
      }
    }
  }
  return total;
}

void string_cell_paragraphs(std::span<const XmlPart> parts, std::span<const SheetInfo> sheets,
                            std::vector<Paragraph>& paragraphs) {
  for (const SheetInfo& sheet : sheets) {
    if (!sheet.part) continue;
    const XmlPart& part = parts[*sheet.part];
    for (const CellRecord& cell : sheet_cells(part.events)) {
      // Formula results are taken too; string_cell_paragraph passes over them, and the public
      // cell_paragraph finds them by their reference.
      if (cell.cell_type == "str" && has_value_text(cell)) {
        paragraphs.push_back(cell_paragraph(part, *sheet.part, cell, cell.value));
      }
    }
  }
}

void sensitive_number_paragraphs(std::span<const ZipEntry> entries, std::span<const XmlPart> parts,
                                 std::span<const SheetInfo> sheets,
                                 std::vector<Paragraph>& paragraphs) {
  const StyleKinds style_kinds = read_cell_styles(entries);
  // The rules are asked for once, before the first append, so the paragraphs added in the loop
  // have no part in them.
  for (const ColumnRule& rule : build_column_rules(parts, paragraphs, sheets)) {
    const SheetInfo& sheet = sheets[rule.sheet];
    if (!sheet.part) continue;
    const XmlPart& part = parts[*sheet.part];
    for (const CellRecord& cell : sheet_cells(part.events)) {
      // A cell without a type is a number, the default of the format.
      const bool number = cell.cell_type.empty() || cell.cell_type == "n";
      // With a header in row 3, cells count from row 4 on. Results of formulas are left out even
      // in a marked column.
      if (cell.row > rule.header_row && rule.columns.contains(cell.column) && !cell.has_formula &&
          number && has_value_text(cell)) {
        Paragraph paragraph =
            cell_paragraph(part, *sheet.part, cell, format_cell_number(cell, style_kinds));
        paragraph.cell_event = cell.cell_event;
        paragraphs.push_back(std::move(paragraph));
      }
    }
  }
}

}  // namespace zephane::office::detail
