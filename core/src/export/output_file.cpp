#include "zephane/export/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <utility>

namespace zephane::exporting {

namespace {

std::string write_error(int error) {
  return "Écriture impossible : " + std::generic_category().message(error);
}

// Closes the descriptor and removes the temporary file unless it was renamed.
class TemporaryFile {
 public:
  TemporaryFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  TemporaryFile(TemporaryFile&& other) noexcept
      : path_(std::move(other.path_)),
        fd_(std::exchange(other.fd_, -1)),
        renamed_(std::exchange(other.renamed_, true)) {}
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }

  int fd() const { return fd_; }

  // The error of closing, or 0.
  int close() {
    const int status = ::close(fd_);
    fd_ = -1;
    return status == 0 ? 0 : errno;
  }

  int rename_to(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    renamed_ = true;
    return 0;
  }

 private:
  std::filesystem::path path_;
  int fd_;
  bool renamed_ = false;
};

// A hidden name beside `path` that nothing uses yet, created empty.
Result<TemporaryFile> create_beside(const std::filesystem::path& path) {
  static std::atomic<std::uint64_t> counter{0};
  std::random_device random;
  const std::string base = "." + path.filename().string() + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%08x%04llx", random(),
                  static_cast<unsigned long long>(counter++ & 0xFFFF));
    std::filesystem::path candidate = path.parent_path() / (base + suffix + ".tmp");
    // The mode is filtered by the umask, as for any file the user creates.
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return TemporaryFile(std::move(candidate), fd);
    if (errno != EEXIST) return fail(write_error(errno));
  }
  return fail(write_error(EEXIST));
}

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

}  // namespace

Result<void> write_output_file(const std::filesystem::path& path, std::string_view bytes) {
  Result<TemporaryFile> temporary = create_beside(path);
  if (!temporary) return fail(std::move(temporary).error());
  if (const int error = write_all(temporary->fd(), bytes)) return fail(write_error(error));
  if (::fsync(temporary->fd()) != 0) return fail(write_error(errno));
  if (const int error = temporary->close()) return fail(write_error(error));
  if (const int error = temporary->rename_to(path)) return fail(write_error(error));
  return {};
}

}  // namespace zephane::exporting
