#pragma once

// lister_lot: the files and folders picked for a batch turned into the flat list of files
// the batch treats.

#include <string>
#include <string_view>

#include "command/command_arguments.h"
#include "zephane/result.h"

namespace zephane::app {

// Whether the program opens a file with this path's extension (compared lower-cased).
bool is_supported_extension(std::string_view path);

// Each file kept when its extension is supported; each folder replaced by the supported
// files directly inside it, hidden files, lock files and earlier outputs left out, in byte
// order of their names. Equal paths next to each other are kept once.
// Error: "Dossier illisible : " and the system's text.
Result<std::string> lister_lot(const ListerLotArguments& arguments);

}  // namespace zephane::app
