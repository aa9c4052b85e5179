#include "zephane/export/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "pending_file.h"
#include "zephane/os_error.h"

namespace zephane::exporting {

namespace {

// As many links in a row as the system follows.
constexpr int most_links = 40;

// The file a write to a path replaces or makes.
struct Destination {
  std::filesystem::path file;
  std::optional<mode_t> existing_mode;  // the permission bits of the file replaced
};

// `path` followed through its symbolic links to the entry they name. Error: the cause.
Result<Destination> destination_of(const std::filesystem::path& path) {
  std::filesystem::path file = path;
  for (int links = 0;; ++links) {
    struct stat entry {};
    if (::lstat(file.c_str(), &entry) != 0) {
      if (errno == ENOENT) return Destination{std::move(file), std::nullopt};
      return fail(os_error_text(errno));
    }
    if (S_ISLNK(entry.st_mode)) {
      if (links == most_links) return fail(os_error_text(ELOOP));
      std::error_code error;
      const std::filesystem::path target = std::filesystem::read_symlink(file, error);
      if (error) return fail(os_error_text(error.value()));
      file = target.is_absolute() ? target : file.parent_path() / target;
      continue;
    }
    if (S_ISDIR(entry.st_mode)) return fail(os_error_text(EISDIR));
    if (!S_ISREG(entry.st_mode)) return fail(std::string(not_a_file_cause));
    // Replacing needs only the folder's permission: the file's own is asked as writing
    // into it would ask it.
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
      return fail(os_error_text(errno));
    }
    return Destination{std::move(file), entry.st_mode & 0777};
  }
}

}  // namespace

std::string write_error(const std::string& cause) { return "Écriture impossible : " + cause; }

Result<void> write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  Result<Destination> destination = destination_of(path);
  if (!destination) return fail(std::move(destination).error());
  Result<PendingFile> file = PendingFile::write(destination->file.parent_path(), bytes);
  if (!file) return fail(std::move(file).error());
  if (!destination->existing_mode) {
    Result<bool> linked = file->link_new(destination->file);
    if (!linked) return fail(std::move(linked).error());
    if (*linked) return {};
    // Made meanwhile: replaced as any existing destination is.
    destination = destination_of(destination->file);
    if (!destination) return fail(std::move(destination).error());
    if (!destination->existing_mode) return fail(os_error_text(EEXIST));
  }
  return file->replace(destination->file, *destination->existing_mode);
}

Result<void> write_output_file(const std::filesystem::path& path, std::string_view bytes) {
  if (Result<void> written = write_whole_file(path, bytes); !written) {
    return fail(write_error(written.error()));
  }
  return {};
}

}  // namespace zephane::exporting
