#pragma once

// A complete file written in a folder before it has a name there: a crash at any moment
// leaves the folder with the named file complete, or without anything of ours but a hidden
// file that the next write into the folder removes.
//
// On Linux it is an O_TMPFILE file, linked to its name once flushed to disk. Where the
// folder's file system cannot make such files, it falls back to a hidden name
// (hidden_files.h, created exclusively) that a crash before the link can leave behind. Once
// the file has its name, the folder is synced too, so that the name outlives a power cut.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "zephane/result.h"

namespace zephane::exporting {

class PendingFile {
 public:
  // Removes the hidden files that writes killed before their end left in `folder`, then
  // writes all of `bytes` into a new file of `folder` and flushes them to disk. Error: the
  // system's cause.
  static Result<PendingFile> write(const std::filesystem::path& folder, std::string_view bytes);

  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  // Names the file `path` (in the folder it was written in) only when nothing is there: a
  // file, a folder or a symbolic link (never followed) all count as taken. Answers false when
  // taken; error: the cause, also when the folder cannot be synced once the file is named.
  Result<bool> link_new(const std::filesystem::path& path);

  // Gives the file the permission bits `mode`, then names it `path` (in the folder it was
  // written in), replacing whatever entry is there (a symbolic link is replaced, not
  // followed). Error: the cause, also when the folder cannot be synced once the file is named.
  Result<void> replace(const std::filesystem::path& path, mode_t mode);

 private:
  PendingFile(int fd, std::filesystem::path folder, std::filesystem::path temporary_name);
  int link_at(const std::filesystem::path& path) const;

  int fd_;
  std::filesystem::path folder_;
  std::filesystem::path temporary_name_;  // empty for an O_TMPFILE file
};

}  // namespace zephane::exporting
