#pragma once

// The cells of a legacy Excel workbook as FreeXL reads them.

#include <string_view>
#include <vector>

#include "office/reading/workbook_model.h"
#include "zephane/result.h"

namespace zephane::office {

// The sheets (names and cells; never hidden) of the workbook stream held by `container`,
// a compound file, or the conversion's French message. FreeXL trusts the records it
// reads: hand it only a container made by write_compound_file, and only in a process
// that may die (read_in_child_process).
Result<std::vector<WorkbookSheet>> read_freexl_sheets(std::string_view container);

}  // namespace zephane::office
