// The reader of OpenDocument spreadsheets: the package, then the sheets of its content
// with their repeated rows and columns. An input that is no archive is read as the
// content itself, so that the mutations reach the sheets.

#include "fuzz_target.h"
#include "office/reading/ods_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zephane::office;
  const std::string_view bytes = zephane::fuzz::bytes_of(data, size);
  if (is_zip_archive(bytes)) {
    read_ods_workbook(bytes);
  } else {
    read_ods_content(bytes);
  }
  return 0;
}
