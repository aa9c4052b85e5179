#pragma once

// The folders the program reads and writes besides the documents the user names.

#include <filesystem>
#include <optional>

namespace zephane::app {

struct Folders {
  std::filesystem::path data;                      // the application's data folder
  std::optional<std::filesystem::path> documents;  // the user's Documents folder
  std::optional<std::filesystem::path> resources;  // the files installed with the program
  std::optional<std::filesystem::path> home;       // the user's home folder
};

// The resources folder of the program file at `program`: <folder>/../share/zephane when
// the program is installed, else the program's own folder (a build tree).
std::filesystem::path resources_folder_of(const std::filesystem::path& program);

}  // namespace zephane::app
