#include "state/folders.h"

#include <system_error>

#include "common/identity.h"

namespace zephane::app {

std::filesystem::path resources_folder_of(const std::filesystem::path& program) {
  const std::filesystem::path folder = program.parent_path();
  const std::filesystem::path installed = folder / ".." / "share" / package_name;
  std::error_code error;
  if (std::filesystem::is_directory(installed, error)) return installed;
  return folder;
}

}  // namespace zephane::app
