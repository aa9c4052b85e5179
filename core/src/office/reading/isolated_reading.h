#pragma once

// Running a reader that is not memory-safe on hostile input in a child process.

#include <functional>
#include <vector>

#include "office/reading/workbook_model.h"
#include "zephane/result.h"

namespace zephane::office {

// The answer of `reader`, run in a child process forked for it: a crash or a hang of the
// reader ends that process only and gives a French message of a damaged workbook. The
// child does nothing but run `reader` and send its answer back.
Result<std::vector<WorkbookSheet>> read_in_child_process(
    const std::function<Result<std::vector<WorkbookSheet>>()>& reader);

}  // namespace zephane::office
