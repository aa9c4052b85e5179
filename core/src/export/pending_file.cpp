#include "pending_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "zephane/os_error.h"

namespace zephane::exporting {

namespace {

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

// A hidden name in `folder` for a file of the name `base`, different at each call.
std::filesystem::path hidden_name(const std::filesystem::path& folder, std::string_view base) {
  static std::atomic<std::uint64_t> counter{0};
  std::random_device random;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "%08x%04llx", random(),
                static_cast<unsigned long long>(counter++ & 0xFFFF));
  return folder / ("." + std::string(base) + "." + suffix + ".tmp");
}

// The file systems that cannot make an unnamed file answer one of these.
bool unnamed_files_unsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace

PendingFile::PendingFile(int fd, std::filesystem::path folder, std::filesystem::path temporary_name)
    : fd_(fd), folder_(std::move(folder)), temporary_name_(std::move(temporary_name)) {}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      folder_(std::move(other.folder_)),
      temporary_name_(std::exchange(other.temporary_name_, {})) {}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_name_.empty()) ::unlink(temporary_name_.c_str());
}

Result<PendingFile> PendingFile::write(const std::filesystem::path& folder,
                                       std::string_view bytes) {
  const std::filesystem::path where = folder.empty() ? "." : folder;
  // The mode is filtered by the umask, as for any file the user creates.
  int fd = ::open(where.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  std::filesystem::path temporary_name;
  if (fd < 0 && unnamed_files_unsupported(errno)) {
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temporary_name = hidden_name(where, "zephane");
      fd = ::open(temporary_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666);
      if (fd < 0 && errno != EEXIST) break;
    }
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
  return true;
}

Result<void> PendingFile::replace(const std::filesystem::path& path) {
  if (!temporary_name_.empty()) {
    if (::rename(temporary_name_.c_str(), path.c_str()) != 0) return fail(os_error_text(errno));
    temporary_name_.clear();
    return {};
  }
  // An entry cannot be replaced by linking: the file gets a hidden name beside it for as
  // long as a rename takes, complete by then.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path hidden = hidden_name(folder_, path.filename().string());
    const int error = link_at(hidden);
    if (error == EEXIST) continue;
    if (error != 0) return fail(os_error_text(error));
    if (::rename(hidden.c_str(), path.c_str()) != 0) {
      const int rename_error = errno;
      ::unlink(hidden.c_str());
      return fail(os_error_text(rename_error));
    }
    return {};
  }
  return fail(os_error_text(EEXIST));
}

}  // namespace zephane::exporting
