#pragma once

// Whole-cell treatments of a workbook.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "office/writing/office_treatments.h"
#include "office/writing/xml_part_rewrite.h"
#include "zephane/office/office_document.h"

namespace zephane::office::detail {

// A cell that a treatment replaces: its worksheet part and its reference.
struct TreatedCell {
  std::uint64_t part = 0;
  std::string reference;
};

// Gives each cell of `cells` ("sheet position!A1") its new text in the contents of its
// worksheet part, a later treatment of a cell replacing an earlier one, and appends the
// cell's displayed text, trimmed, with its new text to `pairs`. A reference without "!",
// whose sheet position is not a plain unsigned number, or whose sheet has no worksheet
// part is skipped. Returns the cells in treatment order.
std::vector<TreatedCell> apply_cell_replacements(const OfficePackage& package,
                                                 std::span<const CellReplacement> cells,
                                                 std::vector<CellContents>& contents,
                                                 std::vector<ReplacementPair>& pairs);

// A shared string used only by treated cells would keep the treated value in the
// shared-string table once the cells hold their new texts: its paragraph gets the new
// text of the first treated cell that uses it. A string that an untreated cell, or a cell
// without a reference, still shows is left for the verification to find.
void rewrite_fully_treated_shared_strings(const OfficePackage& package,
                                          std::span<const TreatedCell> treated,
                                          const std::vector<CellContents>& contents,
                                          std::vector<NewTexts>& new_texts);

}  // namespace zephane::office::detail
