#pragma once

// The records of a legacy Excel workbook stream, read by the project itself: the sheets'
// visibility, the cells holding a boolean or an error, the cached results of formulas and
// the size of each sheet's grid, which FreeXL does not deliver or misreads; every value of
// every sheet, for the cells FreeXL does not give and for a workbook it cannot read at
// all; and the records that should give a cell and cannot be read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "office/reading/workbook_model.h"
#include "zephane/result.h"

namespace zephane::office {

struct BiffSheet {
  std::string name;  // exact for BIFF8; Windows-1252 for older versions
  bool hidden = false;
  std::uint32_t stream_offset = 0;
};

struct BiffWorkbook {
  bool biff8 = true;
  bool encrypted = false;         // protected by a password: the other records cannot be read
  bool date_1904 = false;         // serial days counted from 1 January 1904
  std::vector<bool> date_styles;  // for each cell format, whether it shows a date or time
  std::vector<BiffSheet> sheets;  // the sheet records, in workbook order
  std::optional<std::size_t> shared_strings_offset;  // of the shared-string table's record
};

// The cells in row-major order; of a cell given twice, the last one given.
std::vector<WorkbookCell> in_row_major_order(std::vector<WorkbookCell> cells);

// The workbook-global records of a workbook stream.
BiffWorkbook read_biff_workbook(std::string_view stream);

struct BiffSheetCells {
  // Every value, in record order (dates typed as dates), and for each whether it is one
  // FreeXL misreads: a boolean, an error or the cached result of a formula.
  std::vector<WorkbookCell> cells;
  std::vector<bool> preferred;
  std::uint64_t grid_cells = 0;  // rows × columns of the sheet's extent
  // The type of each record that should give a cell and cannot be read, in record order.
  std::vector<std::uint16_t> unread_records;
};

// The strings of the workbook's shared-string table; none when they are more than a
// workbook may hold.
std::optional<std::vector<std::string>> read_shared_strings(std::string_view stream,
                                                            const BiffWorkbook& workbook);

// The records of the sheet that starts at `offset` in the stream, as long as `budget`
// lasts: past it, the message of a workbook too large.
Result<BiffSheetCells> read_biff_sheet(std::string_view stream, std::uint32_t offset,
                                       const BiffWorkbook& workbook,
                                       std::span<const std::string> shared_strings,
                                       CellBudget& budget);

// Every sheet with every value its records hold (numbers, texts, booleans, errors and
// formula results; dates typed as dates), cells in row-major order. Fails with the
// conversion's message: a sheet whose records do not start where the workbook says, or
// more than the workbook limits allow.
Result<std::vector<WorkbookSheet>> read_biff_sheets(std::string_view stream,
                                                    const BiffWorkbook& workbook);

}  // namespace zephane::office
