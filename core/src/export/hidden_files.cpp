#include "hidden_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "base/file_descriptor.h"

namespace zephane::exporting {

namespace {

constexpr std::string_view prefix = ".zephane.";
constexpr std::string_view suffix = ".tmp";
constexpr std::size_t digits = 12;
constexpr int most_attempts = 100;

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The folder, locked as `how` says for as long as this lives; not locked when the folder
// cannot be opened or its file system cannot lock it.
class FolderLock {
 public:
  FolderLock(const std::filesystem::path& folder, int how)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_.get() < 0) return;
    int result = 0;
    do {
      result = ::flock(fd_.get(), how);
    } while (result != 0 && errno == EINTR);
    locked_ = result == 0;
  }
  bool locked() const { return locked_; }

 private:
  FileDescriptor fd_;
  bool locked_ = false;
};

// Removes `file` when it is a regular file whose lock nobody holds, still under its name.
void remove_if_unlocked(const std::filesystem::path& file) {
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
  if (::lstat(file.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
      named.st_ino != opened.st_ino) {
    return;
  }
  ::unlink(file.c_str());
}

}  // namespace

bool is_hidden_name(std::string_view name) {
  if (name.size() != prefix.size() + digits + suffix.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  const std::string_view middle = name.substr(prefix.size(), digits);
  return std::all_of(middle.begin(), middle.end(), is_lower_hex);
}

std::filesystem::path new_hidden_name(const std::filesystem::path& folder) {
  static std::atomic<std::uint64_t> counter{0};
  std::random_device random;
  char digits_text[digits + 1];
  std::snprintf(digits_text, sizeof digits_text, "%08x%04llx", random(),
                static_cast<unsigned long long>(counter++ & 0xFFFF));
  return folder / (std::string(prefix) + digits_text + std::string(suffix));
}

int create_hidden_file(const std::filesystem::path& folder, std::filesystem::path& name) {
  // A removal of leftovers waits until the file is locked.
  const FolderLock shared(folder, LOCK_SH);
  for (int attempt = 0; attempt < most_attempts; ++attempt) {
    name = new_hidden_name(folder);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      name.clear();
      return -1;
    }
    // Where the folder cannot be locked, a removal of leftovers may have locked it first:
    // it is about to lose its name. A file system that locks nothing removes nothing.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return fd;
    ::close(fd);
  }
  name.clear();
  errno = EEXIST;
  return -1;
}

void remove_leftover_files(const std::filesystem::path& folder) {
  const FolderLock alone(folder, LOCK_EX);
  if (!alone.locked()) return;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (is_hidden_name(entries->path().filename().string())) remove_if_unlocked(entries->path());
  }
}

}  // namespace zephane::exporting
