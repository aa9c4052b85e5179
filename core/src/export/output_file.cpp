#include "zephane/export/output_file.h"

#include <string>
#include <utility>

#include "pending_file.h"

namespace zephane::exporting {

std::string write_error(const std::string& cause) { return "Écriture impossible : " + cause; }

Result<void> write_output_file(const std::filesystem::path& path, std::string_view bytes) {
  Result<PendingFile> file = PendingFile::write(path.parent_path(), bytes);
  if (!file) return fail(write_error(file.error()));
  Result<bool> linked = file->link_new(path);
  if (!linked) return fail(write_error(linked.error()));
  if (*linked) return {};
  if (Result<void> replaced = file->replace(path); !replaced) {
    return fail(write_error(replaced.error()));
  }
  return {};
}

}  // namespace zephane::exporting
