// The compound-file reader and the project's own reading of the BIFF records of a legacy
// Excel workbook. A compound file is opened for its workbook stream; any other input is
// taken as the stream itself, so that the records are reached directly.

#include "fuzz_target.h"
#include "office/reading/biff_records.h"
#include "office/reading/compound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zephane::office;
  const std::string_view bytes = zephane::fuzz::bytes_of(data, size);
  std::string stream(bytes);
  if (is_compound_file(bytes)) {
    auto read = read_compound_stream(bytes, {"Workbook", "Book"});
    if (!read) return 0;
    stream = std::move(*read);
    write_compound_file("Workbook", stream);
  }
  const BiffWorkbook workbook = read_biff_workbook(stream);
  const auto shared_strings = read_shared_strings(stream, workbook);
  if (!shared_strings) return 0;
  // Wherever the sheets' records are said to start, a sheet there or not.
  CellBudget budget;
  for (const BiffSheet& sheet : workbook.sheets) {
    (void)read_biff_sheet(stream, sheet.stream_offset, workbook, *shared_strings, budget);
  }
  read_biff_sheets(stream, workbook);
  return 0;
}
