#include "state/file_identity.h"

#include <sys/stat.h>

#include <system_error>

namespace zephane::app {

namespace {

// "a/b.pdf/" names b.pdf as a destination would: the separators at the end say nothing of
// which file it is.
std::filesystem::path without_trailing_separators(const std::filesystem::path& path) {
  std::string text = path.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

FileIdentity identify_file(const std::filesystem::path& given) {
  const std::filesystem::path path = without_trailing_separators(given);
  FileIdentity identity;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) identity.inode = {status.st_dev, status.st_ino};
  std::error_code error;
  identity.canonical = std::filesystem::weakly_canonical(path, error);
  if (error) identity.canonical = std::filesystem::absolute(path, error).lexically_normal();
  return identity;
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  if (a.inode && b.inode) return *a.inode == *b.inode;
  return a.canonical == b.canonical;
}

}  // namespace zephane::app
