/*
 * Looks up the text of a list of cell references in an Excel workbook or a delimited text file,
 * and builds comparison keys for whole-cell values. read_chosen_cells parses the bytes once, then
 * hands the document to one of two helpers: one finds the cells by reference among those of a
 * sheet, the other cuts the referenced line into fields. Both keep the order of the references and
 * leave out those that yield no text, so a caller must match results by `reference`, not by
 * position.
 */
#include "zephane/office/chosen_cells.h"

#include <unordered_map>

#include "office/reading/csv.h"
#include "office/reading/workbook.h"
#include "zephane/detect/finding.h"
#include "zephane/office/office_document.h"
#include "zephane/office/text_blocks.h"
#include "zephane/text/unicode.h"

namespace zephane::office {

namespace {

using document::DocumentKind;

Result<std::vector<ChosenCell>> workbook_cells(const OfficePackage& package, std::uint32_t sheet,
                                               std::span<const std::string> references) {
  if (sheet >= package.sheets.size()) return fail("Onglet introuvable");
  const std::optional<std::uint64_t> part = package.sheets[sheet].part;
  if (!part || *part >= package.parts.size()) return fail("Onglet introuvable");

  // Read once for every reference.
  const CellTextIndex index = read_shared_strings(package.parts, package.paragraphs);
  const StyleKinds style_kinds = read_cell_styles(package.entries);
  const std::vector<CellRecord> cells = sheet_cells(package.parts[*part].events);
  std::unordered_map<std::string_view, const CellRecord*> by_reference;
  // try_emplace keeps the first cell when a reference occurs twice. The map points into `cells`,
  // which must stay unchanged while the map is in use.
  for (const CellRecord& cell : cells) by_reference.try_emplace(cell.reference, &cell);

  std::vector<ChosenCell> chosen;
  for (const std::string& reference : references) {
    const auto found = by_reference.find(reference);
    if (found == by_reference.end()) continue;
    const std::optional<SheetCellText> shown =
        shown_cell_text(*found->second, *part, index, package.paragraphs, style_kinds);
    if (!shown) continue;
    chosen.push_back({.reference = reference,
                      .text = std::string(text::trim_white_space(shown->text)),
                      .char_start = 0,
                      .char_end = text::count_chars(shown->text),
                      .block = shown->block
                                   ? std::optional(static_cast<std::uint32_t>(*shown->block))
                                   : std::nullopt});
  }
  return chosen;
}

std::vector<ChosenCell> delimited_cells(const OfficeDocument& document,
                                        std::span<const std::string> references) {
  const std::vector<document::TextBlock> lines = document_blocks(document);
  const char32_t delimiter = static_cast<unsigned char>(detect_csv_delimiter(lines));
  std::vector<ChosenCell> chosen;
  for (const std::string& reference : references) {
    const std::optional<CellPosition> position = parse_cell_ref(reference);
    // Rows and columns count from 1 here: row 3, column 2 reads lines[2] and fields[1]. A position
    // past the last line or field is skipped and does not fail the whole request.
    if (!position || position->row > lines.size()) continue;
    const document::TextBlock& line = lines[position->row - 1];
    const std::u32string chars = text::decode_chars(line.text);
    const std::vector<CharRange> fields = split_csv_fields(chars, delimiter);
    if (position->column > fields.size()) continue;
    const CharRange field = fields[position->column - 1];
    // Trimming moves the range itself, so start and end remain positions in the whole line: a
    // field at 4 to 8 with one space on each side becomes 5 to 7. A blank field ends with start ==
    // end and is dropped.
    std::uint64_t start = field.start;
    std::uint64_t end = field.end;
    while (start < end && text::is_white_space(chars[start])) ++start;
    while (end > start && text::is_white_space(chars[end - 1])) --end;
    if (start == end) continue;
    auto text = collect_chars(chars, {start, end});
    if (!text) continue;
    chosen.push_back({.reference = reference,
                      .text = std::move(*text),
                      .char_start = start,
                      .char_end = end,
                      .block = line.index});
  }
  return chosen;
}

}  // namespace

Result<std::vector<ChosenCell>> read_chosen_cells(std::string_view bytes, DocumentKind kind,
                                                  std::uint32_t sheet,
                                                  std::span<const std::string> references) {
  if (kind != DocumentKind::excel && kind != DocumentKind::delimited) {
    return fail("Classeur Excel attendu.");
  }
  auto document = read_office_document(bytes, kind);
  if (!document) return fail(std::move(document.error()));
  // `sheet` is not used for delimited text.
  if (kind == DocumentKind::delimited) return delimited_cells(*document, references);
  const OfficePackage* package = document->package();
  if (package == nullptr) return fail("Classeur Excel attendu.");
  return workbook_cells(*package, sheet, references);
}

std::string whole_cell_key(detect::Category category, std::string_view text) {
  std::string key(detect::category_prefix(category));
  key += ':';
  if (category != detect::Category::telephone) {
    return key + detect::normalised_value(category, text);
  }
  // A whole cell lost the leading "0" of a national number when it was typed as a number.
  std::string digits;
  // Only ASCII digits are counted, so "6 12 34 56 78" gives nine and ends as "0612345678" after
  // the prefix, the same key as "612345678". Any other count goes through normalised_value with
  // the text as it came.
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  if (digits.size() == 9) return key + "0" + digits;
  return key + detect::normalised_value(category, text);
}

}  // namespace zephane::office
