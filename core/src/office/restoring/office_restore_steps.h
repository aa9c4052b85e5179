#pragma once

// The steps of restoring a package: cells that held one label, sheet names, paragraphs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "office/writing/xml_part_rewrite.h"
#include "zephane/office/office_document.h"
#include "zephane/result.h"
#include "zephane/table/restore.h"

namespace zephane::office::detail {

// The content of a number cell for a restored cell value, when the cell would show
// exactly that value again: a day/month/year date when `date` is set, or a plain number
// with at most 15 significant digits (what a spreadsheet keeps), no leading zero, no
// trailing zero after its decimal comma, and no minus zero. None otherwise. Pure.
std::optional<std::string> restored_cell_number(std::string_view value, bool date);

// For each worksheet cell whose whole text is one known label with a value that reads
// back as a number, a `Number` content in the cell's part (indexed like the parts).
Result<void> restore_label_cells(const OfficePackage& package, const table::LabelFinder& labels,
                                 std::vector<CellContents>& cell_contents);

// The renames of the sheets named after labels, in sheet order, each new name a valid
// sheet name unlike every other sheet's name and every new name given before it; the
// labels of the renamed sheets are counted in `report`, merged ones at the sheet names.
Result<std::vector<SheetRename>> restore_sheet_names(const OfficePackage& package,
                                                     const table::LabelFinder& labels,
                                                     table::RestoreReport& report);

// Where the text of a package's paragraphs shows, in the terms of a restoring's report: a
// worksheet cell with its sheet under the name the restored file gives it, every cell that
// shows a shared string, else the paragraph's part.
class ParagraphPlaces {
 public:
  ParagraphPlaces(const OfficePackage& package, const std::vector<SheetRename>& renames)
      : package_(package), renames_(renames) {}

  // The cells of the shared strings are read the first time one is asked for.
  std::vector<table::RestorePlace> operator()(const Paragraph& paragraph);

 private:
  std::string sheet_of_part(std::uint64_t part) const;

  const OfficePackage& package_;
  const std::vector<SheetRename>& renames_;
  std::optional<std::unordered_map<std::uint64_t, std::vector<table::RestorePlace>>> shared_cells_;
};

// The new texts of the runs of every paragraph that holds labels: each known label's
// value goes, whole, into the run where the label begins, and its characters leave the
// runs they were in. Every label is counted or listed in `report`, a merged label with
// the places of its paragraph, its sheet named as `renames` leave it.
Result<void> restore_paragraphs(const OfficePackage& package, const table::LabelFinder& labels,
                                const std::vector<SheetRename>& renames,
                                std::vector<NewTexts>& new_texts, table::RestoreReport& report);

}  // namespace zephane::office::detail
