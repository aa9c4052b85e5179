#include "pending_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <utility>

#include "base/file_descriptor.h"
#include "hidden_files.h"
#include "zephane/export/output_file.h"
#include "zephane/os_error.h"

namespace zephane::exporting {

namespace {

std::atomic<bool> unnamed_files_disabled{false};

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// The file systems that cannot make an unnamed file answer one of these.
bool unnamed_files_unsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// A file without a name in `folder`, or -1 with errno set.
int open_unnamed(const std::filesystem::path& folder) {
  if (unnamed_files_disabled) {
    errno = EOPNOTSUPP;
    return -1;
  }
  // The mode is filtered by the umask, as for any file the user creates.
  return ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
}

// Writes the entries of `folder` to disk, so that a name just given there outlives a power
// cut: the file's own sync keeps its bytes, not its name. A folder the user may write into
// but not read cannot be opened to be synced, and a file system that keeps no folder to sync
// answers EINVAL: there is nothing more this program can do. Error: the cause.
Result<void> sync_folder(const std::filesystem::path& folder) {
  const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == EACCES) return {};
    return fail(os_error_text(errno));
  }
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return fail(os_error_text(errno));
  return {};
}

}  // namespace

namespace testing {

void disable_unnamed_files(bool disabled) { unnamed_files_disabled = disabled; }

}  // namespace testing

PendingFile::PendingFile(int fd, std::filesystem::path folder, std::filesystem::path temporary_name)
    : fd_(fd), folder_(std::move(folder)), temporary_name_(std::move(temporary_name)) {}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      folder_(std::move(other.folder_)),
      temporary_name_(std::exchange(other.temporary_name_, {})) {}

PendingFile::~PendingFile() {
  if (!temporary_name_.empty()) ::unlink(temporary_name_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

Result<PendingFile> PendingFile::write(const std::filesystem::path& folder,
                                       std::string_view bytes) {
  const std::filesystem::path where = folder.empty() ? "." : folder;
  remove_leftover_files(where);
  int fd = open_unnamed(where);
  std::filesystem::path temporary_name;
  if (fd < 0 && unnamed_files_unsupported(errno)) {
    fd = create_hidden_file(where, temporary_name);
  } else if (fd >= 0) {
    // Locked as a hidden file is: it gets a hidden name while it replaces a file.
    ::flock(fd, LOCK_EX | LOCK_NB);
  }
  if (fd < 0) return fail(os_error_text(errno));
  PendingFile file(fd, where, std::move(temporary_name));
  if (const int error = write_all(file.fd_, bytes)) return fail(os_error_text(error));
  if (::fsync(file.fd_) != 0) return fail(os_error_text(errno));
  return file;
}

int PendingFile::link_at(const std::filesystem::path& path) const {
  if (!temporary_name_.empty()) {
    return ::link(temporary_name_.c_str(), path.c_str()) == 0 ? 0 : errno;
  }
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd_);
  if (::linkat(AT_FDCWD, by_descriptor.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return 0;
  }
  // Without /proc, the descriptor itself, which some systems allow only to privileged users.
  if (errno != ENOENT) return errno;
  return ::linkat(fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

Result<bool> PendingFile::link_new(const std::filesystem::path& path) {
  // link() never follows a symbolic link at the new name, and fails on any entry there.
  const int error = link_at(path);
  if (error == EEXIST) return false;
  if (error != 0) return fail(os_error_text(error));
  if (Result<void> synced = sync_folder(folder_); !synced) return fail(std::move(synced).error());
  return true;
}

Result<void> PendingFile::replace(const std::filesystem::path& path, mode_t mode) {
  if (::fchmod(fd_, mode) != 0) return fail(os_error_text(errno));
  if (!temporary_name_.empty()) {
    if (::rename(temporary_name_.c_str(), path.c_str()) != 0) return fail(os_error_text(errno));
    temporary_name_.clear();
    return sync_folder(folder_);
  }
  // An entry cannot be replaced by linking: the file gets a hidden name beside it for as
  // long as a rename takes, complete by then.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path hidden = new_hidden_name(folder_);
    const int error = link_at(hidden);
    if (error == EEXIST) continue;
    if (error != 0) return fail(os_error_text(error));
    const int rename_error = ::rename(hidden.c_str(), path.c_str()) == 0 ? 0 : errno;
    if (rename_error != 0) ::unlink(hidden.c_str());
    if (rename_error != 0) return fail(os_error_text(rename_error));
    return sync_folder(folder_);
  }
  return fail(os_error_text(EEXIST));
}

}  // namespace zephane::exporting
