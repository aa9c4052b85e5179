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

// The first candidate that could be created exclusively (never through a symbolic
// link): an empty file is left there, so no other writer can take the name. The caller
// writes the output over it (through a temporary file renamed onto it) or removes it.
// Error: "Écriture impossible : " and the system's cause. Any thread.
Result<std::filesystem::path> claim_output_name(const std::filesystem::path& folder,
                                                const std::filesystem::path& source,
                                                document::ExportMode mode,
                                                std::string_view extension);

// As above, also passing over every candidate for which `also_taken` is true (a name
// whose companion file is already there, say).
Result<std::filesystem::path> claim_output_name(
    const std::filesystem::path& folder, const std::filesystem::path& source,
    document::ExportMode mode, std::string_view extension,
    const std::function<bool(const std::filesystem::path&)>& also_taken);

}  // namespace zephane::exporting
