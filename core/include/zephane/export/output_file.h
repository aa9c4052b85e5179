#pragma once

// Writing a produced file so that no reader ever sees it half written and nothing but
// the named entry is replaced.

#include <filesystem>
#include <string>
#include <string_view>

#include "zephane/result.h"

namespace zephane::exporting {

// Writes `bytes` to a file without a name in the folder of `path`, flushes it to disk,
// then gives it the name `path`, replacing whole whatever entry is there (a symbolic link
// there is replaced, not followed). A crash at any moment leaves `path` as it was or
// complete, and nothing else of ours in the folder. On failure `path` is left as it was.
// Error: "Écriture impossible : " and the cause (os_error_text). Any thread.
Result<void> write_output_file(const std::filesystem::path& path, std::string_view bytes);

// "Écriture impossible : " and `cause`.
std::string write_error(const std::string& cause);

}  // namespace zephane::exporting
