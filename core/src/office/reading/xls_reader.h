#pragma once

// The reader of legacy Excel workbooks (.xls, BIFF5 and BIFF8).

#include <string_view>
#include <vector>

#include "office/reading/workbook_model.h"
#include "zephane/result.h"

namespace zephane::office {

// The sheets of the workbook, in workbook order, or the conversion's French message.
Result<std::vector<WorkbookSheet>> read_xls_workbook(std::string_view bytes);

}  // namespace zephane::office
