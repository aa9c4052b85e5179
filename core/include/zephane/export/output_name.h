#pragma once

// Where a produced file goes: "{stem}-{suffix}.{extension}" in the chosen folder, then
// "{stem}-{suffix} 2.{extension}", " 3", … past the names already taken. The suffix is
// "masque" or "pseudonymise" by mode; the stem is the source's file name without its
// last extension ("document" when the source path has no file name).

#include <filesystem>
#include <functional>
#include <string_view>

#include "zephane/document/redaction.h"
#include "zephane/result.h"

namespace zephane::exporting {

// "masque" or "pseudonymise".
std::string_view output_suffix(document::ExportMode mode);

// The first candidate that names nothing in `folder`: a file, a folder and a symbolic
// link (dangling or not) all count as taken. For proposing a name before the user
// chooses; it creates nothing, so the name may be taken by the time it is written.
// Never fails; any thread.
std::filesystem::path default_output_name(const std::filesystem::path& folder,
                                          const std::filesystem::path& source,
                                          document::ExportMode mode, std::string_view extension);

// Writes `bytes` under the first candidate free in `folder` and answers its path. The
// complete file takes the name by a link that fails on any entry there (a file, a folder,
// a symbolic link, never followed), so no other writer can take the name and no crash
// leaves a name holding less than the whole file. Candidates for which `also_taken` is
// true (a name whose companion file is already there, say) are passed over. Error:
// "Écriture impossible : " and the cause. Any thread.
Result<std::filesystem::path> write_under_free_output_name(
    const std::filesystem::path& folder, const std::filesystem::path& source,
    document::ExportMode mode, std::string_view extension, std::string_view bytes,
    const std::function<bool(const std::filesystem::path&)>& also_taken = {});

}  // namespace zephane::exporting
