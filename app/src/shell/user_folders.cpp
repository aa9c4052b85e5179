#include "shell/user_folders.h"

#include <glib.h>

#include <system_error>

#include "common/identity.h"
#include "zephane/pdf/engine_loader.h"

namespace zephane::app::shell {

Folders user_folders() {
  Folders folders;
  folders.data = std::filesystem::path(g_get_user_data_dir()) / application_id;
  if (const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) {
    folders.documents = std::filesystem::path(documents);
  }
  if (const auto reported = pdf::reported_program_path()) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(*reported, error);
    if (!error) folders.resources = resources_folder_of(canonical);
  }
  if (const char* home = g_get_home_dir()) folders.home = std::filesystem::path(home);
  return folders;
}

}  // namespace zephane::app::shell
