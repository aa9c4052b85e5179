#pragma once

// The reader of OpenDocument spreadsheets (.ods).

#include <string_view>
#include <vector>

#include "office/reading/workbook_model.h"
#include "zephane/result.h"

namespace zephane::office {

// Whether `bytes` is a ZIP archive, the container of an OpenDocument file.
bool is_zip_archive(std::string_view bytes);

// The sheets of the package, in document order, or the conversion's French message.
Result<std::vector<WorkbookSheet>> read_ods_workbook(std::string_view bytes);

// The sheets held by the "content.xml" member of a package. Repeated empty rows and
// columns only move the position on, so a sheet that declares a million of them costs
// nothing.
Result<std::vector<WorkbookSheet>> read_ods_content(std::string_view content_xml);

}  // namespace zephane::office
