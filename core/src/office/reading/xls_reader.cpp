#include "office/reading/xls_reader.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "office/reading/biff_default_password.h"
#include "office/reading/biff_records.h"
#include "office/reading/compound_file.h"
#include "office/reading/freexl_reader.h"
#include "office/reading/isolated_reading.h"

namespace zephane::office {

namespace {

// FreeXL sizes its cell tables at opening from each sheet's extent, about 16 bytes a
// cell, whatever the file's size; this bounds the memory a small hostile file can claim.
constexpr std::uint64_t max_grid_cells = 65'536 * 256;

// The sheet record that FreeXL's sheet `index` named `name` stands for.
const BiffSheet* matching_sheet(const BiffWorkbook& workbook, std::size_t index,
                                std::string_view name) {
  if (index < workbook.sheets.size() && workbook.sheets[index].name == name) {
    return &workbook.sheets[index];
  }
  for (const BiffSheet& sheet : workbook.sheets) {
    if (sheet.name == name) return &sheet;
  }
  return index < workbook.sheets.size() ? &workbook.sheets[index] : nullptr;
}

// The cells of both readers in row-major order: FreeXL's (which knows the code pages of
// older workbooks), the record reader's where FreeXL gives none (records it does not read),
// and the record reader's booleans, errors and formula results (which FreeXL reads as
// numbers, or not at all) wherever they are.
std::vector<WorkbookCell> merge_cells(std::vector<WorkbookCell> cells, BiffSheetCells records) {
  std::vector<WorkbookCell> merged;
  std::vector<WorkbookCell> preferred;
  for (std::size_t i = 0; i < records.cells.size(); ++i) {
    (records.preferred[i] ? preferred : merged).push_back(std::move(records.cells[i]));
  }
  // Of a cell given twice, the last one given is kept.
  merged.insert(merged.end(), std::make_move_iterator(cells.begin()),
                std::make_move_iterator(cells.end()));
  merged.insert(merged.end(), std::make_move_iterator(preferred.begin()),
                std::make_move_iterator(preferred.end()));
  return in_row_major_order(std::move(merged));
}

}  // namespace

Result<std::vector<WorkbookSheet>> read_xls_workbook(std::string_view bytes) {
  auto stream = read_compound_stream(bytes, {"Workbook", "Book"});
  if (!stream) return fail(unreadable_workbook_message(stream.error()));
  BiffWorkbook records = read_biff_workbook(*stream);
  if (records.encrypted) {
    // Protected sheets or structure are written encrypted with the default password.
    std::optional<std::string> decrypted = decrypted_with_default_password(*stream);
    if (!decrypted) return fail(unreadable_workbook_message(password_protected_description));
    *stream = std::move(*decrypted);
    records = read_biff_workbook(*stream);
  }
  const std::optional<std::vector<std::string>> shared_strings =
      read_shared_strings(*stream, records);
  if (!shared_strings) return fail(std::string(workbook_too_large_message));
  CellBudget budget;
  std::vector<BiffSheetCells> record_sheets;
  std::uint64_t grid_cells = 0;
  for (const BiffSheet& sheet : records.sheets) {
    Result<BiffSheetCells> read =
        read_biff_sheet(*stream, sheet.stream_offset, records, *shared_strings, budget);
    if (!read) return fail(std::move(read).error());
    grid_cells += read->grid_cells;
    record_sheets.push_back(std::move(*read));
  }
  if (grid_cells > max_grid_cells) return fail(std::string(workbook_too_large_message));

  // FreeXL is given a plain container around the stream alone, so the original's container
  // structures never reach it; and it runs in a child process, so a record it misreads
  // can cost that process only.
  const std::string container = write_compound_file("Workbook", *stream);
  auto sheets = read_in_child_process([&] { return read_freexl_sheets(container); });
  // FreeXL gives up on some workbooks whose records are sound enough (an uncounted string
  // table, a code page it does not know): the project's own reading of the records stands
  // in for it there.
  if ((!sheets || sheets->empty()) && !records.sheets.empty()) {
    return read_biff_sheets(*stream, records);
  }
  if (!sheets) return fail(sheets.error());

  std::size_t total_cells = 0;
  for (std::size_t index = 0; index < sheets->size(); ++index) {
    WorkbookSheet& sheet = (*sheets)[index];
    const BiffSheet* record = matching_sheet(records, index, sheet.name);
    if (record != nullptr) {
      sheet.hidden = record->hidden;
      const auto position = static_cast<std::size_t>(record - records.sheets.data());
      sheet.unread_records = std::move(record_sheets[position].unread_records);
      sheet.cells = merge_cells(std::move(sheet.cells), std::move(record_sheets[position]));
    }
    total_cells += sheet.cells.size();
    if (total_cells > max_workbook_cells) return fail(std::string(workbook_too_large_message));
  }
  return sheets;
}

}  // namespace zephane::office
