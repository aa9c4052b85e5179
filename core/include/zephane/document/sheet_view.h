#pragma once

// The grid that the interface shows for one sheet of a workbook or for a delimited
// file: the non-blank cells of a window of rows, each tied where it can be to the text
// block that holds its text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zephane::document {

// One displayed cell; members in the order the interface receives them.
struct CellView {
  std::uint32_t row = 0;  // from 1
  std::uint32_t col = 0;  // from 1
  std::string text{};     // as displayed, not trimmed
  // The block that holds `text`: in a workbook, absent for a text computed from the cell
  // itself; in a delimited file, always the line's block.
  std::optional<std::uint32_t> block{};
  // Delimited file only: the field's character range in the line's block text.
  std::optional<std::uint64_t> start{};
  std::optional<std::uint64_t> end{};
  friend bool operator==(const CellView&, const CellView&) = default;
};

// One displayed sheet; members in the order the interface receives them.
struct SheetView {
  std::string name{};      // "Tableau" for a delimited file
  bool hidden = false;     // always false for a delimited file
  std::uint32_t rows = 0;  // highest row among `cells`, 0 without cells
  std::uint32_t cols = 0;  // highest column among `cells`, 0 without cells
  std::vector<CellView> cells{};
  bool truncated = false;        // a non-blank cell of the sheet is not in `cells`
  std::uint32_t total_rows = 0;  // highest row among all non-blank cells of the sheet
  friend bool operator==(const SheetView&, const SheetView&) = default;
};

}  // namespace zephane::document
