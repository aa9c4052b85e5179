// What reaches the disk before a write answers: the file's bytes, then the folder's entry
// that names it. The test program is linked with fsync wrapped (-Wl,--wrap=fsync), so every
// sync the library asks for is seen here, with what the destination held at that moment.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "test_files.h"
#include "zephane/export/output_file.h"
#include "zephane/export/output_name.h"

extern "C" int __real_fsync(int fd);

namespace zephane::exporting {
namespace {

namespace fs = std::filesystem;

// One sync: of what, and, for a folder, what the watched file held then (none when absent).
struct SeenSync {
  dev_t device = 0;
  ino_t inode = 0;
  bool folder = false;
  std::optional<std::string> watched_bytes;
};

struct SyncLog {
  std::mutex lock;
  std::optional<fs::path> watched;  // recording only while set
  std::vector<SeenSync> syncs;
};

SyncLog& sync_log() {
  static SyncLog log;
  return log;
}

std::optional<std::string> bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace
}  // namespace zephane::exporting

extern "C" int __wrap_fsync(int fd) {
  using namespace zephane::exporting;
  SyncLog& log = sync_log();
  {
    const std::lock_guard held(log.lock);
    struct stat status {};
    if (log.watched && ::fstat(fd, &status) == 0) {
      SeenSync seen{status.st_dev, status.st_ino, S_ISDIR(status.st_mode), std::nullopt};
      if (seen.folder) seen.watched_bytes = bytes_of(*log.watched);
      log.syncs.push_back(std::move(seen));
    }
  }
  return __real_fsync(fd);
}

namespace zephane::exporting {
namespace {

// Records the syncs made while it lives, watching `file`.
class SyncsSeen {
 public:
  explicit SyncsSeen(const fs::path& file) {
    const std::lock_guard held(sync_log().lock);
    sync_log().watched = file;
    sync_log().syncs.clear();
  }
  SyncsSeen(const SyncsSeen&) = delete;
  SyncsSeen& operator=(const SyncsSeen&) = delete;
  ~SyncsSeen() {
    const std::lock_guard held(sync_log().lock);
    sync_log().watched.reset();
  }
  std::vector<SeenSync> syncs() const {
    const std::lock_guard held(sync_log().lock);
    return sync_log().syncs;
  }
};

struct Identity {
  dev_t device;
  ino_t inode;
};

Identity identity_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return {status.st_dev, status.st_ino};
}

bool is(const SeenSync& sync, const Identity& what) {
  return sync.device == what.device && sync.inode == what.inode;
}

// Unnamed files again after the case, whatever becomes of it.
struct UnnamedFiles {
  explicit UnnamedFiles(bool allowed) { testing::disable_unnamed_files(!allowed); }
  UnnamedFiles(const UnnamedFiles&) = delete;
  UnnamedFiles& operator=(const UnnamedFiles&) = delete;
  ~UnnamedFiles() { testing::disable_unnamed_files(false); }
};

// Every way a file takes its name, with and without files that have no name yet: the file's
// bytes are synced, then its folder, once the name holds the whole new file.
TEST(FolderSync, TheFolderIsSyncedOnceTheNameHoldsTheWholeFile) {
  enum class Way { new_name, replaced_file, free_output_name };
  struct Case {
    const char* name;
    Way way;
    bool unnamed_files;
  };
  const Case cases[] = {
      {"a new name", Way::new_name, true},
      {"a replaced file", Way::replaced_file, true},
      {"a free output name", Way::free_output_name, true},
      {"a new name, from a hidden name", Way::new_name, false},
      {"a replaced file, from a hidden name", Way::replaced_file, false},
      {"a free output name, from a hidden name", Way::free_output_name, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UnnamedFiles unnamed(c.unnamed_files);
    const test_files::TempFolder folder;
    const fs::path destination = folder.path() / "Contrat-masque.pdf";
    if (c.way == Way::replaced_file) folder.write("Contrat-masque.pdf", "l'ancienne copie");
    const std::string bytes = "la nouvelle copie, entière";
    std::vector<SeenSync> syncs;
    {
      const SyncsSeen seen(destination);
      if (c.way == Way::free_output_name) {
        const Result<fs::path> written = write_under_free_output_name(
            folder.path(), "/ailleurs/Contrat.pdf", document::ExportMode::masquer, "pdf", bytes);
        ASSERT_TRUE(written) << written.error();
        ASSERT_EQ(*written, destination);
      } else {
        const Result<void> written = write_output_file(destination, bytes);
        ASSERT_TRUE(written) << written.error();
      }
      syncs = seen.syncs();
    }
    const Identity file = identity_of(destination);
    const Identity folder_itself = identity_of(folder.path());
    const auto file_sync =
        std::ranges::find_if(syncs, [&](const SeenSync& s) { return !s.folder && is(s, file); });
    const auto folder_sync = std::ranges::find_if(
        syncs, [&](const SeenSync& s) { return s.folder && is(s, folder_itself); });
    ASSERT_NE(file_sync, syncs.end()) << "the file's bytes were never synced";
    ASSERT_NE(folder_sync, syncs.end()) << "the folder was never synced";
    EXPECT_LT(file_sync, folder_sync);
    EXPECT_EQ(folder_sync->watched_bytes, bytes);
    EXPECT_EQ(bytes_of(destination), bytes);
  }
}

}  // namespace
}  // namespace zephane::exporting
