/*
 * Reads the sheets of a legacy workbook through FreeXL and converts its cells to the workbook
 * model. The bytes are first copied to an in-memory file, whose path FreeXL opens; each sheet is
 * then selected, measured and read cell by cell. One budget is shared by the sheets, so the size
 * limits hold for the workbook as a whole. The first failure ends the reading with a message, and
 * the sheets read so far are discarded.
 */
#include "office/reading/freexl_reader.h"

#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "office/reading/compound_file.h"
#include "office/reading/date_serial.h"

namespace zephane::office {

namespace {

std::string freexl_description(int code) {
  switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
      return "mémoire insuffisante";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
      return std::string(not_legacy_excel_description);
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
      return std::string(no_workbook_stream_description);
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
      return "jeu de caractères non pris en charge";
    default:
      // FreeXL's error codes are negative; the sign is dropped for display.
      return std::string(damaged_file_description) + " (code " + std::to_string(-code) + ")";
  }
}

// The input as an anonymous in-memory file: FreeXL opens only paths, and the content of a
// workbook must not be left on disk.
class MemoryFile {
 public:
  static Result<MemoryFile> create(std::string_view bytes) {
    const int fd = memfd_create("zephane-classeur", MFD_CLOEXEC);
    if (fd < 0) return fail("fichier temporaire en mémoire impossible à créer");
    // The object owns the descriptor before the first write, so a failed write closes it on
    // return.
    MemoryFile file(fd);
    std::size_t written = 0;
    while (written < bytes.size()) {
      // write may take only part of the bytes, so the loop goes on from what was accepted.
      const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
      if (n <= 0) return fail("fichier temporaire en mémoire impossible à écrire");
      written += static_cast<std::size_t>(n);
    }
    return file;
  }
  // The source is left with -1, which its destructor ignores; the descriptor is thus closed once.
  MemoryFile(MemoryFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  MemoryFile& operator=(MemoryFile&&) = delete;
  ~MemoryFile() {
    if (fd_ >= 0) close(fd_);
  }
  // Valid only in this process and while the object lives. Opening this path gives a new file
  // position at 0, although the writes left the descriptor's own position at the end.
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  explicit MemoryFile(int fd) : fd_(fd) {}
  int fd_;
};

struct FreexlCloser {
  void operator()(const void* handle) const { freexl_close(handle); }
};
using FreexlHandle = std::unique_ptr<const void, FreexlCloser>;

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
      // Empty cells and other types have no value, and the caller leaves them out.
      return std::nullopt;
  }
}

// The cells FreeXL gives for sheet `index`, or the conversion's message.
Result<std::vector<WorkbookCell>> read_freexl_sheet(const void* handle, unsigned short index,
                                                    std::string_view name, CellBudget& budget) {
  unsigned int rows = 0;
  unsigned short columns = 0;
  // FreeXL's dimension and cell calls act on the active worksheet, so the selection must come
  // first.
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
      // The budget is charged before the cell is stored, with one cell and its text bytes. Cells
      // without a value cost nothing.
      if (!budget.take(1, text_bytes(*value))) return fail(std::string(workbook_too_large_message));
      cells.push_back({row, column, std::move(*value)});
    }
  }
  return cells;
}

}  // namespace

Result<std::vector<WorkbookSheet>> read_freexl_sheets(std::string_view container) {
  auto file = MemoryFile::create(container);
  if (!file) return fail(unreadable_workbook_message(file.error()));
  const void* raw_handle = nullptr;
  const int code = freexl_open(file->path().c_str(), &raw_handle);
  // The handle is owned before the code is tested, so whatever freexl_open left behind is closed
  // even on failure. It is declared after `file` and therefore closed before the in-memory file
  // goes away.
  const FreexlHandle handle(raw_handle);
  if (code != FREEXL_OK) return fail(unreadable_workbook_message(freexl_description(code)));
  unsigned int sheet_count = 0;
  const int count_code = freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheet_count);
  if (count_code != FREEXL_OK) {
    return fail(unreadable_workbook_message(freexl_description(count_code)));
  }
  // FreeXL takes sheet indexes as unsigned short; without this bound, index 65536 would wrap to 0
  // and read the first sheet again.
  if (sheet_count > 0xFFFF) return fail(unreadable_workbook_message(damaged_file_description));

  std::vector<WorkbookSheet> sheets;
  CellBudget budget;
  for (unsigned int index = 0; index < sheet_count; ++index) {
    const auto sheet_index = static_cast<unsigned short>(index);
    const char* name = nullptr;
    const int name_code = freexl_get_worksheet_name(handle.get(), sheet_index, &name);
    if (name_code != FREEXL_OK || name == nullptr) {
      return fail(unreadable_workbook_message(freexl_description(name_code)));
    }
    WorkbookSheet sheet;
    sheet.name = name;
    auto cells = read_freexl_sheet(handle.get(), sheet_index, sheet.name, budget);
    // This message is already complete and names the sheet where it applies, so it is passed on
    // without another wrapper.
    if (!cells) return fail(cells.error());
    sheet.cells = std::move(*cells);
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace zephane::office
