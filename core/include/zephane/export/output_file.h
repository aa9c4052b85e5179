#pragma once

// Writing a produced file so that no reader ever sees it half written and nothing but
// the named entry is replaced.

#include <filesystem>
#include <string_view>

#include "zephane/result.h"

namespace zephane::exporting {

// Writes `bytes` to a new temporary file in the folder of `path` (created exclusively,
// never through a symbolic link), flushes it to disk, then renames it onto `path`, which
// it replaces whole (a symbolic link there is replaced, not followed). On failure the
// temporary file is removed and `path` is left as it was. Error: "Écriture impossible : "
// and the system's cause. Any thread.
Result<void> write_output_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zephane::exporting
