#pragma once

// The grid that the interface shows for one sheet of a workbook or for a delimited
// file: the non-blank cells of a window of rows, each tied where it can be to the text
// block that holds its text.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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

// A cell of a workbook's sheet as a later page of its rows needs it.
struct KeptCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::optional<std::uint32_t> block{};
  std::string text{};  // empty where the text is the block's
  friend bool operator==(const KeptCell&, const KeptCell&) = default;
};

// Every cell of a workbook's sheet that a page of its rows may show, in the order the sheet
// stores them, kept with its view so that a page is answered without reading the workbook
// again: made once, and shared by the copies of the analysis that holds it.
class KeptCells {
 public:
  KeptCells() = default;
  explicit KeptCells(std::vector<KeptCell> cells)
      : cells_(std::make_shared<const std::vector<KeptCell>>(std::move(cells))) {}

  std::span<const KeptCell> cells() const {
    return cells_ ? std::span<const KeptCell>(*cells_) : std::span<const KeptCell>();
  }

  friend bool operator==(const KeptCells& a, const KeptCells& b) {
    return std::ranges::equal(a.cells(), b.cells());
  }

 private:
  std::shared_ptr<const std::vector<KeptCell>> cells_;
};

// One displayed sheet; members in the order the interface receives them, but the last.
struct SheetView {
  std::string name{};      // "Tableau" for a delimited file
  bool hidden = false;     // always false for a delimited file
  std::uint32_t rows = 0;  // highest row among `cells`, 0 without cells
  std::uint32_t cols = 0;  // highest column among `cells`, 0 without cells
  std::vector<CellView> cells{};
  bool truncated = false;        // a non-blank cell of the sheet is not in `cells`
  std::uint32_t total_rows = 0;  // highest row among all non-blank cells of the sheet
  KeptCells kept{};              // a workbook's, for its later pages; never sent
  friend bool operator==(const SheetView&, const SheetView&) = default;
};

}  // namespace zephane::document
