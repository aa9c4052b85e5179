#include <unordered_map>

#include "office/analysis/column_rules.h"
#include "office/reading/workbook.h"
#include "office/reading/workbook_detail.h"
#include "zephane/office/text_blocks.h"
#include "zephane/text/unicode.h"

namespace zephane::office::detail {
namespace {

constexpr std::string_view workbook_part = "xl/workbook.xml";
constexpr std::string_view workbook_relationships = "xl/_rels/workbook.xml.rels";

bool is_open_or_empty(const XmlEvent& event) {
  return event.kind == XmlEventKind::start_tag || event.kind == XmlEventKind::empty_tag;
}

// Targets are taken from the workbook's folder; a leading "../" stays as written, so
// such a target names no part.
std::string relationship_path(std::string_view target) {
  if (target.starts_with('/')) return std::string(target.substr(1));
  while (target.starts_with("./")) target.remove_prefix(2);
  return "xl/" + std::string(target);
}

std::unordered_map<std::string, std::string> workbook_relationship_paths(
    std::span<const ZipEntry> entries) {
  std::unordered_map<std::string, std::string> paths;
  for (const ZipEntry& entry : entries) {
    if (entry.name != workbook_relationships) continue;
    for (const XmlEvent& event : lenient_events(entry)) {
      if (!is_open_or_empty(event) || event.local_name() != "Relationship") continue;
      const auto id = xml_attr(event, "Id");
      const auto target = xml_attr(event, "Target");
      if (id && target) paths[*id] = relationship_path(*target);
    }
  }
  return paths;
}

// The relationship id of a `sheet` tag is its prefixed "id" attribute (r:id); a plain
// "id" does not count.
std::optional<std::string> sheet_relationship_id(const XmlEvent& tag) {
  for (const XmlAttributeItem& item : xml_attributes(tag)) {
    if (item.malformed) continue;
    const std::string_view key = item.attribute.key;
    if (key != "id" && local_name_of(key) == "id") return xml_unescape(item.attribute.raw_value);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> part_named(std::span<const XmlPart> parts, std::string_view name) {
  for (std::uint64_t i = 0; i < parts.size(); ++i) {
    if (parts[i].name == name) return i;
  }
  return std::nullopt;
}

Paragraph cell_paragraph(const XmlPart& part, std::uint64_t part_index, const CellRecord& cell,
                         std::string text) {
  Paragraph paragraph;
  paragraph.label = part_label(document::DocumentKind::excel, part.name);
  paragraph.runs.push_back(Run{cell.value_event, std::move(text)});
  paragraph.cell_ref = cell.reference;
  paragraph.part = part_index;
  return paragraph;
}

bool has_value_text(const CellRecord& cell) {
  return cell.value_event && !text::trim_white_space(cell.value).empty();
}

}  // namespace

std::vector<SheetInfo> read_sheet_list(std::span<const ZipEntry> entries,
                                       std::span<const XmlPart> parts) {
  std::vector<SheetInfo> sheets;
  const ZipEntry* workbook = find_entry(entries, workbook_part);
  if (!workbook) return sheets;
  const auto paths = workbook_relationship_paths(entries);
  for (const XmlEvent& event : lenient_events(*workbook)) {
    if (!is_open_or_empty(event) || event.local_name() != "sheet") continue;
    SheetInfo sheet;
    sheet.name = xml_attr(event, "name").value_or("");
    const auto state = xml_attr(event, "state");
    sheet.hidden = state && *state != "visible";
    if (const auto id = sheet_relationship_id(event)) {
      const auto path = paths.find(*id);
      if (path != paths.end()) sheet.part = part_named(parts, path->second);
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

std::uint64_t cell_text_bytes(std::span<const XmlPart> parts, std::span<const Paragraph> paragraphs,
                              std::span<const SheetInfo> sheets, std::uint64_t limit) {
  const CellTextIndex index = read_shared_strings(parts, paragraphs);
  std::vector<std::uint64_t> sizes(paragraphs.size());
  for (std::size_t k = 0; k < paragraphs.size(); ++k) {
    for (const Run& run : paragraphs[k].runs) sizes[k] += run.text.size();
  }
  std::uint64_t total = 0;
  for (const SheetInfo& sheet : sheets) {
    if (!sheet.part) continue;
    for (const CellRecord& cell : sheet_cells(parts[*sheet.part].events)) {
      if (const auto k = string_cell_paragraph(cell, *sheet.part, index, paragraphs)) {
        total += sizes[*k];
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
  for (const ColumnRule& rule : build_column_rules(parts, paragraphs, sheets)) {
    const SheetInfo& sheet = sheets[rule.sheet];
    if (!sheet.part) continue;
    const XmlPart& part = parts[*sheet.part];
    for (const CellRecord& cell : sheet_cells(part.events)) {
      const bool number = cell.cell_type.empty() || cell.cell_type == "n";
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
