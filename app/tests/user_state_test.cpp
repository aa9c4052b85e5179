// etat.json, accepter_cgu and etat_utilisateur, read back as the page and the file show them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>

#include "common/utc_date.h"
#include "dispatch_harness.h"
#include "state/user_state_file.h"

namespace zephane::app {
namespace {

using testing::Answer;
using testing::DispatchHarness;

// Tests the saved state from both sides: commands go through the dispatcher, and their effect is
// read back from the raw bytes, through read_user_state or in a later reply. write_text plants the
// files that the program is to find, from valid states to broken ones. A state is three optional
// values, and a file that breaks the rules reads as none of them set. A save that fails must leave
// the former file whole, which ReadOnlyFolder makes it possible to try. The parser and the date
// text are also tested directly.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, as the data folder may not exist yet. The stream is a
// temporary, so the text is flushed and the file closed before the next statement.
void write_text(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

const std::string date_pattern = R"(\d\d/\d\d/\d{4} à \d\d:\d\d UTC)";

TEST(UserState, RoundTripsAnAcceptanceThroughTheFileAndTheStartUpCommand) {
  DispatchHarness harness;
  const auto before = harness.call("etat_utilisateur");
  EXPECT_EQ(before.reply, Reply::answer(R"({"derniere_verification":null,"version":"0.6.0",)"
                                        R"("cgu":null,"cgu_acceptees_le":null})"));

  const auto accepted = harness.call("accepter_cgu", Json::parse(R"({"version": "V1"})"));
  ASSERT_TRUE(accepted.reply.ok) << accepted.reply.text;
  EXPECT_TRUE(std::regex_match(
      accepted.reply.text,
      std::regex(R"(\{"derniere_verification":null,"version":"0\.6\.0","cgu":"V1",)"
                 R"("cgu_acceptees_le":")" +
                 date_pattern + R"("\})")));
  // The file keeps null for what is not set and does not hold the program's version, which appears
  // only in replies. regex_match covers the whole text, so an extra member or a final line break
  // would fail here.
  EXPECT_TRUE(std::regex_match(file_text(harness.data_folder() / "etat.json"),
                               std::regex("\\{\n  \"derniere_verification\": null,\n"
                                          "  \"cgu\": \"V1\",\n  \"cgu_acceptees_le\": \"" +
                                          date_pattern + "\"\n\\}")));
  // Start-up must read back from the file the same state that the acceptance answered.
  EXPECT_EQ(harness.call("etat_utilisateur").reply, accepted.reply);
}

TEST(UserState, KeepsTheLastCheckDropsOtherMembersAndStoresTheVersionAsSent) {
  DispatchHarness harness;
  const auto path = harness.data_folder() / "etat.json";
  // The unknown member holds a "cgu" of its own, deep inside, which must not be mistaken for the
  // real one.
  write_text(
      path,
      R"({"autre": {"x": [1, {"cgu": 5}]}, "derniere_verification": "01/02/2026 à 03:04 UTC", "cgu": "ancienne"})");
  // Once parsed, the version is x, a quote, a backslash, U+0001, é and a tab. The file must escape
  // all of them again except x and é, which stay as they are.
  ASSERT_TRUE(
      harness.call("accepter_cgu", Json::parse(R"({"version": "x\"\\\u0001é\t"})")).reply.ok);
  const std::string text = file_text(path);
  EXPECT_NE(text.find("  \"derniere_verification\": \"01/02/2026 à 03:04 UTC\",\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  \"cgu\": \"x\\\"\\\\\\u0001é\\t\",\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("autre"), std::string::npos);

  // An empty version is a value, not an absence: it is read back as "" and not as nothing set.
  ASSERT_TRUE(harness.call("accepter_cgu", Json::parse(R"({"version": ""})")).reply.ok);
  EXPECT_EQ(read_user_state(path).cgu, "");
}

TEST(UserState, ReadsAnythingButOneStrictObjectAsNothingSet) {
  // The fields are the last check, the accepted version and the acceptance date, in that order.
  const StoredUserState accepted{std::nullopt, "V1", std::nullopt};
  const struct {
    const char* bytes;
    StoredUserState expected;
  } cases[] = {
      {R"({"cgu": "V1"})", accepted},
      {" \t\r\n{\"cgu\": \"V1\", \"cgu_acceptees_le\": null}\n ", accepted},
      {R"({"cgu": "V1", "inconnu": 5, "inconnu": [true]})", accepted},
      {R"({"cgu": "V1", "x": {"cgu": 1, "cgu": 2}})", accepted},
      {R"({})", {}},
      {R"({"cgu": 3})", {}},
      {R"({"cgu": true})", {}},
      {R"({"cgu": ["V1"]})", {}},
      {R"({"cgu": {"v": "V1"}})", {}},
      {R"({"cgu": "V1", "cgu": "V2"})", {}},
      {R"({"cgu": "V1"} x)", {}},
      {R"({"cgu": "V1"}{})", {}},
      {R"(["V1"])", {}},
      {R"("V1")", {}},
      {"", {}},
      {"   ", {}},
      {"{\"cgu\": \"\xff\"}", {}},
      {R"({"cgu": "V1",})", {}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(parse_user_state(test.bytes), test.expected) << test.bytes;
  }
}

TEST(UserState, WritesDatesForPeopleInUniversalTime) {
  using namespace std::chrono;
  const auto at = [](int year, unsigned month, unsigned day, int hour, int minute, int second) {
    return sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) +
           seconds(second);
  };
  // Seconds are dropped, not rounded: 14:07:59 gives 14:07. Instants before 1970 all give the
  // first minute of 1970, so 31/12/1969 at 23:59:59 becomes 01/01/1970 at 00:00.
  const struct {
    system_clock::time_point instant;
    const char* text;
  } cases[] = {
      {at(2026, 3, 5, 14, 7, 59), "05/03/2026 à 14:07 UTC"},
      {at(2027, 1, 9, 8, 5, 30), "09/01/2027 à 08:05 UTC"},
      {at(2025, 12, 31, 23, 59, 59), "31/12/2025 à 23:59 UTC"},
      {at(2024, 2, 29, 0, 0, 0), "29/02/2024 à 00:00 UTC"},
      {at(1969, 12, 31, 23, 59, 59), "01/01/1970 à 00:00 UTC"},
      {at(1900, 6, 1, 12, 0, 0), "01/01/1970 à 00:00 UTC"},
      {at(1970, 1, 1, 0, 0, 0) + milliseconds(999), "01/01/1970 à 00:00 UTC"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(utc_date_text(utc_parts(test.instant)), test.text);
  }
  // Day, month, hour and minute are padded to two digits, the year is not: year 5 is written "5".
  EXPECT_EQ(utc_date_text({5, 1, 2, 3, 4}), "02/01/5 à 03:04 UTC");
}

TEST(UserState, AnswersTheSystemsTextWhenTheFolderCannotBeWritten) {
  DispatchHarness harness;
  // The data folder's parent is a file: the folder cannot be made.
  write_text(harness.data_folder(), "un fichier");
  const auto answer = harness.call("accepter_cgu", Json::parse(R"({"version": "V1"})"));
  EXPECT_FALSE(answer.reply.ok);
  EXPECT_TRUE(answer.reply.text.starts_with("Enregistrement impossible : ")) << answer.reply.text;
  // Only the start and this marker are compared, because the words between them come from the
  // system.
  EXPECT_NE(answer.reply.text.find("(os error "), std::string::npos) << answer.reply.text;
}

// What stands where the state file should be: each reads as nothing set, at once, and
// leaves the lock usable for the calls after it.
TEST(UserState, ReadsWhatIsNotARegularFileAsNothingSetWithoutHanging) {
  const std::string nothing_set = R"({"derniere_verification":null,"version":"0.6.0",)"
                                  R"("cgu":null,"cgu_acceptees_le":null})";
  struct Case {
    std::string_view name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*make)(const std::filesystem::path&);
  };
  // Opening a FIFO to read normally waits for a writer, and /dev/zero has no end, so a plain read
  // to the end would hang on either. The large file is 13 bytes of valid state followed by
  // max_user_state_size spaces: only its size can make it read as nothing set.
  const Case cases[] = {
      {"a folder",
       [](const std::filesystem::path& path) { std::filesystem::create_directories(path); }},
      {"a FIFO",
       [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a link to an endless device",
       [](const std::filesystem::path& path) {
         std::filesystem::create_symlink("/dev/zero", path);
       }},
      {"a file larger than any state",
       [](const std::filesystem::path& path) {
         write_text(path, R"({"cgu": "V1"})" + std::string(max_user_state_size, ' '));
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    DispatchHarness harness;
    const auto path = harness.data_folder() / "etat.json";
    // The folder must exist first, as neither mkfifo nor create_symlink makes parent folders.
    std::filesystem::create_directories(harness.data_folder());
    test.make(path);
    EXPECT_EQ(harness.call("etat_utilisateur").reply, Reply::answer(nothing_set));
    // Asked twice, so that a first read that left the lock unusable would show in the second.
    EXPECT_EQ(harness.call("etat_utilisateur").reply, Reply::answer(nothing_set));
    const auto accepted = harness.call("accepter_cgu", Json::parse(R"({"version": "V1"})"));
    // Whether the save succeeds may depend on what stands at the path, so only the internal error
    // is ruled out.
    EXPECT_NE(accepted.reply.text, "Erreur interne : état indisponible.");
    EXPECT_NE(harness.call("etat_utilisateur").reply.text, "Erreur interne : état indisponible.");
  }
}

// A user who keeps the file elsewhere keeps it there: it is read and written through the
// link, which stays.
TEST(UserState, FollowsALinkToARegularFile) {
  DispatchHarness harness;
  const auto kept = harness.data_folder() / "ailleurs.json";
  const auto link = harness.data_folder() / "etat.json";
  write_text(kept, R"({"cgu": "V1"})");
  std::filesystem::create_symlink(kept, link);
  EXPECT_EQ(harness.call("etat_utilisateur").reply,
            Reply::answer(R"({"derniere_verification":null,"version":"0.6.0",)"
                          R"("cgu":"V1","cgu_acceptees_le":null})"));
  ASSERT_TRUE(harness.call("accepter_cgu", Json::parse(R"({"version": "V2"})")).reply.ok);
  // A save that renamed a new file over this path would have replaced the link itself.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_user_state(kept).cgu, "V2");
}

// A folder no one may write into while it lives: read-only for an ordinary user; for root,
// whom permissions do not stop, immutable.
class ReadOnlyFolder {
 public:
  // Does not throw when the folder cannot be changed; the caller has to ask made() before relying
  // on it.
  explicit ReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder) {
    if (::geteuid() != 0) {
      made_ = ::chmod(folder_.c_str(), 0555) == 0;
      return;
    }
    made_ = set_immutable(true);
  }
  // A copy would lift the protection a second time, perhaps while the first still needs it.
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  // Undoes only what was done, so that the folder can be written to and emptied again.
  ~ReadOnlyFolder() {
    if (!made_) return;
    if (::geteuid() != 0) {
      ::chmod(folder_.c_str(), 0755);
    } else {
      set_immutable(false);
    }
  }
  bool made() const { return made_; }

 private:
  bool set_immutable(bool immutable) {
    const int descriptor = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return false;
    int flags = 0;
    // The present flags are read first so that only the immutable bit changes. If that read fails,
    // done stays false and nothing is written back.
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(descriptor);
    return done;
  }

  std::filesystem::path folder_;
  bool made_ = false;
};

TEST(UserState, KeepsTheOldFileWhenItsFolderIsReadOnly) {
  DispatchHarness harness;
  const auto path = harness.data_folder() / "etat.json";
  write_text(path, R"({"cgu": "V1"})");
  // Declared outside the block so that the folder is writable again before the reply is examined.
  Answer answer;
  {
    const ReadOnlyFolder read_only(harness.data_folder());
    // The skip returns from the test, and the destructor still runs on the way out.
    if (!read_only.made()) GTEST_SKIP() << "this file system cannot make a folder read-only";
    // The old file itself could still be written in place; the save is expected to fail because it
    // needs a new entry in the folder.
    answer = harness.call("accepter_cgu", Json::parse(R"({"version": "V2"})"));
  }
  EXPECT_TRUE(answer.reply.text.starts_with("Enregistrement impossible : ")) << answer.reply.text;
  EXPECT_NE(answer.reply.text.find("(os error "), std::string::npos) << answer.reply.text;
  EXPECT_EQ(read_user_state(path).cgu, "V1");
  // Exactly one entry, the old file: a failed save leaves no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(harness.data_folder()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace zephane::app
