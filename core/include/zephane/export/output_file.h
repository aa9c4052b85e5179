#pragma once

// Writing a produced file so that no reader ever sees it half written and nothing but
// the named entry is replaced.

#include <filesystem>
#include <string>
#include <string_view>

#include "zephane/result.h"

namespace zephane::exporting {

// Writes `bytes` to a file without a name in the folder of the destination, flushes it to
// disk, then gives it the destination's name, replacing that file whole, and flushes the
// folder, so that the name too outlives a power cut. The destination is `path`, or the file a
// symbolic link there names (the link stays); an existing destination must be a regular file
// that the user may write into, and keeps its permission bits. A crash at any moment leaves
// the destination as it was or complete, and nothing else of ours in the folder that the next
// write there does not remove. On failure the destination is left as it was, unless only the
// folder's flush failed (the file is then in place). Error: the cause (os_error_text, or
// not_a_file_cause). Any thread.
Result<void> write_whole_file(const std::filesystem::path& path, std::string_view bytes);

// write_whole_file for the files the user asks for: error "Écriture impossible : " and the
// cause.
Result<void> write_output_file(const std::filesystem::path& path, std::string_view bytes);

// The cause of a refused destination that exists and is neither a regular file nor a folder
// (a folder is refused as the system refuses it: "c'est un dossier").
inline constexpr std::string_view not_a_file_cause =
    "la destination existe et n'est pas un fichier (tube, périphérique ou socket)";

// "Écriture impossible : " and `cause`.
std::string write_error(const std::string& cause);

namespace testing {

// For tests: from now on (or again, with false), files are written as in a folder whose file
// system cannot make a file without a name. Any thread.
void disable_unnamed_files(bool disabled);

}  // namespace testing

}  // namespace zephane::exporting
