/*
 * Works out which label cells of a workbook become number cells again and which sheets get their
 * names back. restore_label_cells fills cell_contents, one map per part keyed by cell reference,
 * but only where the value survives as a number. restore_sheet_names returns the renames and adds
 * to the report just those it accepts. Neither changes the package: both hand their results to the
 * caller, who rewrites the parts.
 */
#include <algorithm>
#include <unordered_map>

#include "office/reading/workbook.h"
#include "office/restoring/office_restore_steps.h"
#include "office/writing/sheet_names.h"
#include "zephane/office/text_blocks.h"
#include "zephane/office/workbook_conversion.h"
#include "zephane/text/regex.h"
#include "zephane/text/unicode.h"

namespace zephane::office::detail {
namespace {

// A spreadsheet keeps 15 significant digits of a number.
constexpr std::size_t max_significant_digits = 15;

// Whether the number cell that holds `number` ("-12.5") shows it as written: Excel drops
// digits past the 15th, trailing decimal zeros and the sign of zero.
bool reads_back_exactly(std::string_view number) {
  // The sign is taken off first so that it does not count as a digit; it matters again only for
  // zero.
  const bool negative = number.starts_with('-');
  if (negative) number.remove_prefix(1);
  const std::size_t point = number.find('.');
  // "12.50" would come back as "12.5". Without a point, final zeros are part of the number, so
  // "100" passes.
  if (point != std::string_view::npos && number.ends_with('0')) return false;
  std::string digits(number);
  std::erase(digits, '.');
  const std::size_t first = digits.find_first_not_of('0');
  // Only zeros, or no digits at all: "0" passes, but "-0" would lose its sign.
  if (first == std::string::npos) return !negative;
  // Zeros in front are not significant: "0.0123" becomes "00123", whose first other digit is at 2,
  // which leaves 3 digits. A whole number of 16 digits is refused even if it ends in zeros.
  return digits.size() - first <= max_significant_digits;
}

// Cells of a worksheet part to their style index, the later cell winning.
using CellStyles = std::unordered_map<std::string, std::uint64_t>;

CellStyles read_styles_of(const XmlPart& part) {
  CellStyles styles;
  for (const CellRecord& cell : sheet_cells(part.events)) styles[cell.reference] = cell.style;
  return styles;
}

}  // namespace

// Gives nothing when the value has to stay text, either because it is no number or because the
// cell would show it differently.
std::optional<std::string> restored_cell_number(std::string_view value, bool date) {
  std::optional<std::string> number = cell_text_to_value(value, date);
  if (!number) return std::nullopt;
  // A date's serial day comes from a date the user reads back in the date style.
  if (date && value.find('/') != std::string_view::npos) return number;
  // Long identifiers such as 16-digit card numbers stop here, since as numbers they would lose
  // their last digit.
  if (!reads_back_exactly(*number)) return std::nullopt;
  return number;
}

Result<void> restore_label_cells(const OfficePackage& package, const table::LabelFinder& labels,
                                 std::vector<CellContents>& cell_contents) {
  // The label must fill the cell: "[NAME_3]" qualifies, "[NAME_3] and more" does not, because a
  // number cell has no room for other text.
  static const text::Regex whole_label = text::Regex::compile_fixed("^\\[[A-Z][A-Z0-9_]*_\\d+\\]$");
  const StyleKinds style_kinds = read_cell_styles(package.entries);
  std::unordered_map<std::uint64_t, CellStyles> styles_by_part;
  for (const Paragraph& paragraph : package.paragraphs) {
    // The bound is checked because the part number serves as an index just below and again into
    // cell_contents.
    if (!paragraph.cell_ref || paragraph.part >= package.parts.size()) continue;
    const XmlPart& part = package.parts[paragraph.part];
    if (!part.name.starts_with("xl/worksheets/")) continue;
    const std::string whole = paragraph.text();
    const std::string_view label = text::trim_white_space(whole);
    Result<bool> is_label = whole_label.search(label);
    if (!is_label) return fail(std::move(is_label.error()));
    if (!*is_label) continue;
    Result<table::RestoredText> restored = labels.restore(label);
    if (!restored) return fail(std::move(restored.error()));
    // A label without a known value stays as it is.
    if (restored->report.replaced == 0) continue;

    // A sheet's styles are read at its first label cell and kept, so the events of a large sheet
    // are not walked again for each cell.
    auto styles = styles_by_part.find(paragraph.part);
    if (styles == styles_by_part.end()) {
      styles = styles_by_part.emplace(paragraph.part, read_styles_of(part)).first;
    }
    const auto style = styles->second.find(*paragraph.cell_ref);
    // A cell without a record counts as style 0, the default style.
    const std::uint64_t style_index = style != styles->second.end() ? style->second : 0;
    // The index comes from the sheet and may lie past the table of kinds; such a cell is not
    // treated as a date.
    const bool date = style_index < style_kinds.size() && style_kinds[style_index] == 1;
    // Without a number nothing is recorded, and the cell is left to the restoring of paragraphs.
    if (auto number = restored_cell_number(text::trim_white_space(restored->text), date)) {
      cell_contents[paragraph.part][*paragraph.cell_ref] =
          CellContent{.kind = CellContent::Kind::number, .text = std::move(*number)};
    }
  }
  return {};
}

Result<std::vector<SheetRename>> restore_sheet_names(const OfficePackage& package,
                                                     const table::LabelFinder& labels,
                                                     table::RestoreReport& report) {
  // Excel forbids square brackets in sheet names, so labels stand there bare. The word boundaries
  // keep the pattern from matching inside a longer word.
  static const text::Regex bare_label =
      text::Regex::compile_fixed("\\b([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)*_\\d+)\\b");
  std::vector<SheetRename> renames;
  table::MergedPlaces merged;
  for (std::size_t position = 0; position < package.sheets.size(); ++position) {
    const std::string& name = package.sheets[position].name;
    Result<std::vector<text::RegexMatch>> bare = bare_label.find_all(name);
    if (!bare) return fail(std::move(bare.error()));
    if (bare->empty()) continue;
    std::string bracketed;
    std::size_t copied = 0;
    // Brackets are put back because the label finder looks for the bracketed form. In "Paie NOM_1
    // bis" the match covers bytes 5 to 10: "Paie " is copied, "[NOM_1]" follows, and " bis" is
    // added after the loop.
    for (const text::RegexMatch& label : *bare) {
      bracketed.append(name, copied, label.whole.start - copied);
      bracketed.append("[").append(label.text(name)).append("]");
      copied = label.whole.end;
    }
    bracketed.append(name, copied);
    Result<table::RestoredText> restored = labels.restore(bracketed);
    if (!restored) return fail(std::move(restored.error()));
    // Skips names with no known label, and those that come out unchanged.
    if (restored->report.replaced == 0 || restored->text == bracketed) continue;

    // A name the spreadsheet refuses, or one that would stand for two sheets, leaves the
    // sheet under its pseudonym; so does one another sheet bears now, which a reference
    // renamed in turn would reach.
    const std::string& new_name = restored->text;
    // The sheet itself is left out by address, so a new name that its own old name would clash
    // with is still allowed. The second search covers the names given earlier in this loop.
    const bool taken = std::ranges::any_of(package.sheets,
                                           [&](const SheetInfo& other) {
                                             return &other != &package.sheets[position] &&
                                                    same_sheet_name(other.name, new_name);
                                           }) ||
                       std::ranges::any_of(renames, [&](const SheetRename& given) {
                         return same_sheet_name(given.new_name, new_name);
                       });
    if (!is_valid_sheet_name(new_name) || taken) continue;
    // Counted only after the name is accepted, so refused sheets add nothing to the report.
    report.replaced += restored->report.replaced;
    for (const table::MergedLabel& label : restored->report.merged) {
      merged.note(label, table::RestorePlace{.part = std::string(sheet_names_label)});
    }
    // Both names are copied, since the restored text ends with this turn of the loop.
    renames.push_back({.old_name = name, .new_name = new_name});
  }
  std::move(merged).add_to(report);
  return renames;
}

}  // namespace zephane::office::detail
