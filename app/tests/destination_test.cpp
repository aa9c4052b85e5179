// A written file never changes what its destination was: a symbolic link is followed and the
// file it names replaced (the link stays), a FIFO or a folder is refused, a read-only file is
// refused as writing into it is, and a replaced file keeps its permission bits. The export
// and the table save stand here for every writer: all write through one writer.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "produced_files.h"

namespace zephane::app::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* not_a_file =
    "Écriture impossible : la destination existe et n'est pas un fichier (tube, périphérique ou "
    "socket)";
constexpr const char* read_only = "Écriture impossible : permission refusée (os error 13)";

// The ids of every detection of `source`, opened.
Json detection_ids(CommandHarness& commands, const fs::path& source) {
  const Json opened = answer_of(commands.call("ouvrir_document", {{"path", source}}));
  Json ids = Json::array();
  for (const Json& detection : opened["analysis"]["detections"]) ids.push_back(detection["id"]);
  return ids;
}

Reply export_pseudonymised(CommandHarness& commands, const Json& ids, const fs::path& destination) {
  return commands.call("exporter",
                       {{"ids", ids}, {"mode", "pseudonymiser"}, {"destination", destination}});
}

// The export of note.txt, pseudonymised, onto `destination`.
Reply export_note(CommandHarness& commands, const fs::path& destination) {
  return export_pseudonymised(commands, detection_ids(commands, app_fixture("note.txt")),
                              destination);
}

fs::perms permissions_of(const fs::path& file) { return fs::status(file).permissions(); }

TEST(Destination, ALinkIsFollowedWhatIsNoFileRefusedAndAReplacedFileKeepsItsMode) {
  TempFolder folder;
  CommandHarness commands;
  const fs::path target = folder.write("cible.txt", "ancien");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path link = folder.path() / "lien.txt";
  fs::create_symlink("cible.txt", link);
  answer_of(export_note(commands, link));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(read_file(target).find("[PERSONNE_1]"), std::string::npos);
  EXPECT_EQ(permissions_of(target), fs::perms::owner_read | fs::perms::owner_write);

  const fs::path table = folder.write("table.csv", "ancienne table");
  fs::permissions(table, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fs::path table_link = folder.path() / "lien-table.csv";
  fs::create_symlink(table, table_link);
  EXPECT_EQ(commands.call("enregistrer_table", {{"destination", table_link}}),
            Reply::answer("null"));
  EXPECT_TRUE(fs::is_symlink(table_link));
  EXPECT_NE(read_file(table).find("Martine Dubreuil"), std::string::npos);
  EXPECT_EQ(permissions_of(table),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const fs::path fifo = folder.path() / "tube.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const fs::path directory = folder.path() / "dossier.txt";
  fs::create_directory(directory);
  EXPECT_EQ(export_note(commands, fifo), Reply::error(not_a_file));
  EXPECT_EQ(export_note(commands, directory),
            Reply::error("Écriture impossible : c'est un dossier (os error 21)"));
  EXPECT_EQ(commands.call("enregistrer_table", {{"destination", fifo}}), Reply::error(not_a_file));
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_empty(directory));
}

constexpr uid_t nobody = 65534;

// The answer of the pseudonymised export of `source` onto `file`, made as another user when
// this process runs as root; none when the system lets no process become another user. The
// program and its document are opened first: the other user may not read the build tree.
// Root comes back before the program ends, so that it removes the folders it made as root.
std::optional<std::string> export_as_another_user(const fs::path& source, const fs::path& file) {
  CommandHarness commands;
  const Json ids = detection_ids(commands, source);
  const bool as_root = ::geteuid() == 0;
  if (as_root && (::setegid(nobody) != 0 || ::seteuid(nobody) != 0)) return std::nullopt;
  const Reply reply = export_pseudonymised(commands, ids, file);
  if (as_root && (::seteuid(0) != 0 || ::setegid(0) != 0)) return std::nullopt;
  return (reply.ok ? "ok " : "") + reply.text;
}

// Writing into a read-only file is refused to every user but root, so the export is made as
// another user, in a child process.
TEST(Destination, AReadOnlyFileIsRefusedAsWritingIntoItIs) {
  TempFolder folder;
  const fs::path source = folder.write("note.txt", read_file(app_fixture("note.txt")));
  const fs::path file = folder.write("lecture-seule.txt", "à garder");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (::geteuid() == 0) {
    for (const fs::path& owned : {folder.path(), source, file}) {
      ASSERT_EQ(::chown(owned.c_str(), nobody, nobody), 0);
    }
  }
  int answer[2];
  ASSERT_EQ(::pipe(answer), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child never returns into the test: its failures are the answer it writes.
    ::close(answer[0]);
    std::optional<std::string> text;
    try {
      text = export_as_another_user(source, file);
    } catch (const std::exception& error) {
      text = error.what();
    }
    if (!text) ::_exit(77);
    (void)!::write(answer[1], text->data(), text->size());
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string text;
  char piece[256];
  for (ssize_t got; (got = ::read(answer[0], piece, sizeof piece)) > 0;) text.append(piece, got);
  ::close(answer[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "this system lets no test become another user";
  EXPECT_EQ(text, read_only);
  EXPECT_EQ(read_file(file), "à garder");
  EXPECT_EQ(permissions_of(file),
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace
}  // namespace zephane::app::testing
