#pragma once

// The per-user state file etat.json: the accepted terms of use and the last update check.
// Nothing is cached: every use reads the file again, under one process-wide lock.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "state/guarded_slot.h"
#include "zephane/guarded.h"
#include "zephane/result.h"

namespace zephane::app {

// The file's members, in file order. Absent and null both mean "not set".
struct StoredUserState {
  std::optional<std::string> derniere_verification;  // date text of the last update check
  std::optional<std::string> cgu;                    // accepted terms version, as sent
  std::optional<std::string> cgu_acceptees_le;       // date text of that acceptance
  friend bool operator==(const StoredUserState&, const StoredUserState&) = default;
};

// The record a file's bytes hold. Anything but one JSON object (white space around it
// allowed) whose known members are each a string or null and occur once reads as the
// record with nothing set; members of other names are skipped.
StoredUserState parse_user_state(std::string_view bytes);

// The file's exact form: one member a line, indented by two spaces, every member written
// (null when not set), no line feed after the closing brace.
std::string user_state_text(const StoredUserState& state);

// A state file is never larger; anything larger is not one.
inline constexpr std::size_t max_user_state_size = 1024 * 1024;

// The record at `path`; nothing set when it cannot be read, is invalid, or is not a regular
// file of at most max_user_state_size bytes (a folder, a FIFO, a device). Never blocks.
StoredUserState read_user_state(const std::filesystem::path& path);

// Creates the missing folders, then writes the file whole as every file of the program is
// written (exporting::write_whole_file: a link there is followed, the file and its folder
// synced). Error: the system's text of the failure.
Result<void> write_user_state(const StoredUserState& state, const std::filesystem::path& path);

// Where the file lives, with the lock that serialises each read-modify-write of it.
class UserStateFile {
 public:
  // `folder` is the application's data folder.
  explicit UserStateFile(const std::filesystem::path& folder) : path_(folder / "etat.json") {}

  // Runs `work(path)` under the lock and answers what it returns (a Result), or the
  // internal error when the lock is poisoned.
  template <typename Work>
  auto with_lock(Work&& work) -> decltype(work(std::declval<const std::filesystem::path&>())) {
    return with_slot(path_, [&](const std::filesystem::path& path) { return work(path); });
  }

 private:
  Guarded<std::filesystem::path> path_;
};

}  // namespace zephane::app
