#include "zephane/office/workbook_conversion.h"

#include "office/reading/compound_file.h"
#include "office/reading/ods_reader.h"
#include "office/reading/xls_reader.h"
#include "office/reading/xlsx_writer.h"
#include "office/writing/package_writer.h"

namespace zephane::office {

namespace {

Result<std::vector<WorkbookSheet>> read_workbook(std::string_view bytes) {
  if (is_compound_file(bytes)) return read_xls_workbook(bytes);
  if (is_zip_archive(bytes)) return read_ods_workbook(bytes);
  return fail(unreadable_workbook_message("format de classeur non reconnu"));
}

}  // namespace

Result<std::string> convert_workbook_to_xlsx(std::string_view workbook_bytes) {
  const auto sheets = read_workbook(workbook_bytes);
  if (!sheets) return fail(sheets.error());
  if (sheets->empty()) return fail(std::string(no_sheets_message));
  return write_package(xlsx_members(*sheets));
}

}  // namespace zephane::office
