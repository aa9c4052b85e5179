#pragma once

// The steps of restoring a package: cells that held one label, sheet names, paragraphs.

#include <optional>
#include <string>
#include <string_view>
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
// labels of the renamed sheets are counted in `report`.
Result<std::vector<SheetRename>> restore_sheet_names(const OfficePackage& package,
                                                     const table::LabelFinder& labels,
                                                     table::RestoreReport& report);

// The new texts of the runs of every paragraph that holds labels: each known label's
// value goes, whole, into the run where the label begins, and its characters leave the
// runs they were in. Every label is counted or listed in `report`.
Result<void> restore_paragraphs(const OfficePackage& package, const table::LabelFinder& labels,
                                std::vector<NewTexts>& new_texts, table::RestoreReport& report);

}  // namespace zephane::office::detail
