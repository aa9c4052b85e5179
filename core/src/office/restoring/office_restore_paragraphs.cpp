/*
 * Finds the labels in each paragraph's joined text, turns their byte positions into character
 * ranges and passes these with the restored values to rewrite_paragraph_runs. Counts and unknown
 * labels are merged into the report paragraph by paragraph, while the places of merged labels
 * gather in one MergedPlaces that is added after the last paragraph. An error from the label
 * finder ends the work at once, leaving the results of earlier paragraphs in `new_texts` and
 * `report`.
 */
#include <charconv>
#include <system_error>

#include "office/reading/workbook.h"
#include "office/restoring/office_restore_steps.h"
#include "office/writing/paragraph_runs.h"
#include "zephane/text/unicode.h"

namespace zephane::office::detail {

// Renames are matched by the sheet's old name, and a part that belongs to no sheet gives an empty
// name.
std::string ParagraphPlaces::sheet_of_part(std::uint64_t part) const {
  for (const SheetInfo& sheet : package_.sheets) {
    if (sheet.part != part) continue;
    for (const SheetRename& rename : renames_) {
      if (rename.old_name == sheet.name) return rename.new_name;
    }
    return sheet.name;
  }
  return {};
}

std::vector<table::RestorePlace> ParagraphPlaces::operator()(const Paragraph& paragraph) {
  if (paragraph.cell_ref) {
    return {{.sheet = sheet_of_part(paragraph.part), .cell = *paragraph.cell_ref}};
  }
  if (!paragraph.shared_index) return {{.part = paragraph.label}};
  // The optional tells "not read yet" from "read, and no cell found", so the worksheets are
  // scanned at most once per object.
  if (!shared_cells_) {
    shared_cells_.emplace();
    for (const SheetInfo& sheet : package_.sheets) {
      if (!sheet.part || *sheet.part >= package_.parts.size()) continue;
      for (const CellRecord& cell : sheet_cells(package_.parts[*sheet.part].events)) {
        std::uint64_t index = 0;
        const auto [end, error] =
            std::from_chars(cell.value.data(), cell.value.data() + cell.value.size(), index);
        // The whole value must be an index: "12" is kept, while "12a", " 12" and an empty value
        // are skipped.
        if (cell.cell_type != "s" || error != std::errc{} ||
            end != cell.value.data() + cell.value.size()) {
          continue;
        }
        (*shared_cells_)[index].push_back(
            {.sheet = sheet_of_part(*sheet.part), .cell = cell.reference});
      }
    }
  }
  const auto cells = shared_cells_->find(*paragraph.shared_index);
  if (cells == shared_cells_->end()) return {{.part = paragraph.label}};
  // Returns a copy, so the caller may move the places out without emptying the cached list.
  return cells->second;
}

Result<void> restore_paragraphs(const OfficePackage& package, const table::LabelFinder& labels,
                                const std::vector<SheetRename>& renames,
                                std::vector<NewTexts>& new_texts, table::RestoreReport& report) {
  ParagraphPlaces places(package, renames);
  table::MergedPlaces merged;
  for (const Paragraph& paragraph : package.paragraphs) {
    if (paragraph.part >= new_texts.size()) continue;
    // Over the whole text, so that a label whose pieces lie in several runs is found.
    const std::string whole = paragraph.text();
    Result<std::vector<table::LabelMatch>> found_labels = labels.find(whole);
    if (!found_labels) return fail(std::move(found_labels.error()));
    std::vector<RangeReplacement> values;
    table::RestoreReport found;
    std::size_t counted_bytes = 0;
    std::uint64_t counted_chars = 0;
    for (table::LabelMatch& label : *found_labels) {
      const std::string_view written(whole.data() + label.start, label.end - label.start);
      if (!label.value) {
        found.unknown.emplace_back(written);  // once each, by the merge
        continue;
      }
      // Label positions are bytes but ranges need characters, so the text is counted onward from
      // the last known label, which needs labels in ascending order without overlap. In "Né [A]",
      // the label starts at byte 4 because "é" takes two bytes, and its range is 3 to 6. An
      // unknown label leaves both counters alone, so its characters are counted with the next gap.
      counted_chars += text::count_chars(
          std::string_view(whole.data() + counted_bytes, label.start - counted_bytes));
      const std::uint64_t start = counted_chars;
      counted_chars += text::count_chars(written);
      counted_bytes = label.end;
      values.push_back({.start = start, .end = counted_chars, .text = std::move(*label.value)});
      ++found.replaced;
      if (label.merged) {
        for (table::RestorePlace& place : places(paragraph)) {
          merged.note(*label.merged, std::move(place));
        }
      }
    }
    merge_restore_report(report, std::move(found));
    if (!values.empty()) rewrite_paragraph_runs(paragraph.runs, values, new_texts[paragraph.part]);
  }
  std::move(merged).add_to(report);
  return {};
}

}  // namespace zephane::office::detail
