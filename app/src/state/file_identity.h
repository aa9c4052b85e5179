#pragma once

// What a path names on disk, so that two spellings of one file (a doubled "/", a "..", a
// "/" at the end, a symbolic link, a hard link) are seen as one document, and two files
// that share a text are not.

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace zephane::app {

struct FileIdentity {
  struct Inode {
    dev_t device = 0;
    ino_t number = 0;
    friend bool operator==(const Inode&, const Inode&) = default;
  };
  std::optional<Inode> inode;       // none when the path names nothing that can be examined
  std::filesystem::path canonical;  // links and "." and ".." resolved as far as they exist
};

// Examines the path now. Never fails; any thread.
FileIdentity identify_file(const std::filesystem::path& path);

// The same file: the same inode when both are known, else the same canonical path.
bool same_file(const FileIdentity& a, const FileIdentity& b);

}  // namespace zephane::app
