/*
 * Reads an Excel 97-2003 workbook with two readers and merges what they give. The record reader
 * goes first, over the workbook stream of the compound file: it tells whether the workbook is
 * encrypted, how large its grids are, which sheets are hidden, and some of the cells. Only when
 * those checks pass are the bytes put in a memory file and opened with FreeXL, which supplies the
 * sheet names and the other cell values. Each FreeXL sheet is then paired with its record, and the
 * cells of both are joined. Any failure ends the whole reading with a message; no partial workbook
 * is returned.
 */
#include "office/xls_reader.h"

#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "office/biff_records.h"
#include "office/compound_file.h"
#include "office/date_serial.h"

namespace zephane::office {

namespace {

// FreeXL sizes its cell tables at opening from each sheet's extent, about 16 bytes a
// cell, whatever the file's size; this bounds the memory a small hostile file can claim.
constexpr std::uint64_t max_grid_cells = 65'536 * 256;

std::string freexl_description(int code) {
  switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
      return "mémoire insuffisante";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
      return "ce n'est pas un fichier Excel 97-2003";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
      return "aucune feuille de calcul dans le fichier";
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
      return "jeu de caractères non pris en charge";
    default:
      // FreeXL's error codes are negative; the sign is turned so that the message shows a positive
      // number.
      return "structure du fichier endommagée (code " + std::to_string(-code) + ")";
  }
}

// The input as an anonymous in-memory file: FreeXL opens only paths, and the content of a
// workbook must not be left on disk.
class MemoryFile {
 public:
  static Result<MemoryFile> create(std::string_view bytes) {
    const int fd = memfd_create("zephane-classeur", MFD_CLOEXEC);
    if (fd < 0) return fail("fichier temporaire en mémoire impossible à créer");
    // The object owns the descriptor from here on, so a failed write below closes it on return.
    MemoryFile file(fd);
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
      if (n <= 0) return fail("fichier temporaire en mémoire impossible à écrire");
      // A write may take fewer bytes than asked, so the loop goes on from where the last one
      // stopped.
      written += static_cast<std::size_t>(n);
    }
    return file;
  }
  // The source is left with -1, which its destructor ignores; otherwise the descriptor would be
  // closed twice.
  MemoryFile(MemoryFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  MemoryFile& operator=(MemoryFile&&) = delete;
  ~MemoryFile() {
    if (fd_ >= 0) close(fd_);
  }
  // Valid only in this process and while this object lives. Opening it on Linux gives a new file
  // position at the start, so the writing above needs no rewind.
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  explicit MemoryFile(int fd) : fd_(fd) {}
  int fd_;
};

// `unique_ptr` does not call this for a null handle, so an opening that produced none needs no
// special case.
struct FreexlCloser {
  void operator()(const void* handle) const { freexl_close(handle); }
};
using FreexlHandle = std::unique_ptr<const void, FreexlCloser>;

// The cell's value is a union, so only the member that fits `type` may be read. Other types, such
// as an empty cell, give none and are left out by the caller.
std::optional<WorkbookValue> freexl_value(const FreeXL_CellValue& cell) {
  switch (cell.type) {
    case FREEXL_CELL_INT:
      return std::int64_t{cell.value.int_value};
    case FREEXL_CELL_DOUBLE:
      return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
      return std::string(cell.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      // FreeXL gives the calendar date, the workbook's date system already applied.
      if (const auto serial = serial_of_date_time_text(cell.value.text_value)) {
        return DateSerial{*serial};
      }
      return std::string(cell.value.text_value);
    default:
      return std::nullopt;
  }
}

// The sheet record that FreeXL's sheet `index` named `name` stands for.
const BiffSheet* matching_sheet(const BiffWorkbook& workbook, std::size_t index,
                                std::string_view name) {
  // Position and name together are the surest match. Failing that, the first sheet with that name
  // is taken, then the one at that position, and null when the index is past the last record.
  if (index < workbook.sheets.size() && workbook.sheets[index].name == name) {
    return &workbook.sheets[index];
  }
  for (const BiffSheet& sheet : workbook.sheets) {
    if (sheet.name == name) return &sheet;
  }
  return index < workbook.sheets.size() ? &workbook.sheets[index] : nullptr;
}

// The cells of both readers in row-major order; where both give a cell, the record
// reader's (a boolean or an error that FreeXL reads as a number) wins.
std::vector<WorkbookCell> merge_cells(std::vector<WorkbookCell> cells,
                                      std::vector<WorkbookCell> record_cells) {
  // The record cells go in after FreeXL's and the sort is stable, so at equal positions the
  // record's cell comes second and overwrites the first below. If FreeXL reads B3 as 1 and the
  // records as TRUE, TRUE stays.
  cells.insert(cells.end(), std::make_move_iterator(record_cells.begin()),
               std::make_move_iterator(record_cells.end()));
  const auto position = [](const WorkbookCell& cell) { return std::pair(cell.row, cell.column); };
  std::stable_sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) {
    return position(a) < position(b);
  });
  std::vector<WorkbookCell> merged;
  for (WorkbookCell& cell : cells) {
    if (!merged.empty() && position(merged.back()) == position(cell)) {
      merged.back() = std::move(cell);
    } else {
      merged.push_back(std::move(cell));
    }
  }
  return merged;
}

// The cells FreeXL gives for sheet `index`, or the conversion's message; `room` is how
// many more filled cells the workbook may hold.
Result<std::vector<WorkbookCell>> read_freexl_sheet(const void* handle, unsigned short index,
                                                    std::string_view name, std::size_t room) {
  unsigned int rows = 0;
  unsigned short columns = 0;
  int code = freexl_select_active_worksheet(handle, index);
  if (code == FREEXL_OK) code = freexl_worksheet_dimensions(handle, &rows, &columns);
  if (code != FREEXL_OK) return fail(unreadable_sheet_message(name, freexl_description(code)));
  std::vector<WorkbookCell> cells;
  for (unsigned int row = 0; row < rows; ++row) {
    for (unsigned short column = 0; column < columns; ++column) {
      FreeXL_CellValue cell;
      code = freexl_get_cell_value(handle, row, column, &cell);
      if (code != FREEXL_OK) return fail(unreadable_sheet_message(name, freexl_description(code)));
      auto value = freexl_value(cell);
      if (!value) continue;
      // Tested before adding, so exactly `room` cells are accepted and the next filled one fails,
      // also when `room` is 0.
      if (cells.size() == room) return fail(std::string(workbook_too_large_message));
      cells.push_back({row, column, std::move(*value)});
    }
  }
  return cells;
}

}  // namespace

Result<std::vector<WorkbookSheet>> read_xls_workbook(std::string_view bytes) {
  const auto stream = read_compound_stream(bytes, {"Workbook", "Book"});
  if (!stream) return fail(unreadable_workbook_message(stream.error()));
  const BiffWorkbook records = read_biff_workbook(*stream);
  if (records.encrypted) {
    return fail(unreadable_workbook_message("le classeur est protégé par un mot de passe"));
  }
  std::vector<BiffSheetCells> record_sheets;
  std::uint64_t grid_cells = 0;
  for (const BiffSheet& sheet : records.sheets) {
    // Kept in the same order as `records.sheets`, which lets the index of a sheet record also find
    // its cells further down.
    record_sheets.push_back(read_biff_sheet(*stream, sheet.stream_offset, records.biff8));
    grid_cells += record_sheets.back().grid_cells;
  }
  // Must come before `freexl_open`, which is where the tables are allocated. At about 16 bytes a
  // cell, the limit of 16,777,216 cells comes to 256 MiB for all sheets together.
  if (grid_cells > max_grid_cells) return fail(std::string(workbook_too_large_message));

  auto file = MemoryFile::create(bytes);
  if (!file) return fail(unreadable_workbook_message(file.error()));
  const void* raw_handle = nullptr;
  const int code = freexl_open(file->path().c_str(), &raw_handle);
  // Takes the handle before the code is checked, so one left by a failed opening is closed as
  // well. Being declared after `file`, it is also closed before the memory file.
  const FreexlHandle handle(raw_handle);
  if (code != FREEXL_OK) return fail(unreadable_workbook_message(freexl_description(code)));
  unsigned int sheet_count = 0;
  freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheet_count);

  std::vector<WorkbookSheet> sheets;
  std::size_t total_cells = 0;
  for (unsigned short index = 0; index < sheet_count; ++index) {
    const char* name = nullptr;
    WorkbookSheet sheet;
    if (freexl_get_worksheet_name(handle.get(), index, &name) == FREEXL_OK && name != nullptr) {
      sheet.name = name;
    }
    // The subtraction cannot wrap below zero, because the total is checked against the limit at
    // the end of each round.
    auto cells = read_freexl_sheet(handle.get(), index, sheet.name, max_workbook_cells - total_cells);
    if (!cells) return fail(cells.error());
    const BiffSheet* record = matching_sheet(records, index, sheet.name);
    std::vector<WorkbookCell> record_cells;
    if (record != nullptr) {
      sheet.hidden = record->hidden;
      // The record's distance from the start of the list is its index, which is also the index of
      // its cells.
      record_cells = std::move(record_sheets[static_cast<std::size_t>(record - records.sheets.data())].cells);
    }
    sheet.cells = merge_cells(std::move(*cells), std::move(record_cells));
    total_cells += sheet.cells.size();
    // Checked again after the merge, since the records may add cells at positions where FreeXL
    // gave none.
    if (total_cells > max_workbook_cells) return fail(std::string(workbook_too_large_message));
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace zephane::office
