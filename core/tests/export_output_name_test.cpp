/*
 * Checks how an exported copy is named after its source and how a free name is claimed in the
 * output folder. The name joins the source's stem, a suffix for the mode and the extension given,
 * with a number from 2 up when it is taken. default_output_name only proposes a path and reserves
 * nothing; write_under_free_output_name also writes the contents and returns the path it got. The
 * fixture gives each test an empty folder of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_files.h"
#include "zephane/export/output_name.h"

namespace zephane::exporting {
namespace {

namespace fs = std::filesystem;

class OutputName : public ::testing::Test {
 protected:
  // The stream is a temporary, closed at the end of the statement, so the file is on disk when
  // touch returns.
  void touch(const std::string& name) { std::ofstream(folder_.path() / name) << "x"; }
  fs::path in_folder(const std::string& name) const { return folder_.path() / name; }

  const test_files::TempFolder folder_;
};

TEST_F(OutputName, NameIsStemSuffixAndExtension) {
  const struct {
    const char* source;
    document::ExportMode mode;
    // The caller chooses the extension, which need not be the source's: the .ods case asks for
    // xlsx.
    const char* extension;
    const char* name;
  } cases[] = {
      {"/dossier/Contrat.pdf", document::ExportMode::masquer, "pdf", "Contrat-masque.pdf"},
      {"/dossier/Bilan.ods", document::ExportMode::pseudonymiser, "xlsx",
       "Bilan-pseudonymise.xlsx"},
      {"/dossier/scan.TIF", document::ExportMode::masquer, "png", "scan-masque.png"},
      {"/dossier/Contrat-masque.pdf", document::ExportMode::masquer, "pdf",
       "Contrat-masque-masque.pdf"},
      {"/dossier/a.b.pdf", document::ExportMode::masquer, "pdf", "a.b-masque.pdf"},
      {"/dossier/.profil", document::ExportMode::masquer, "txt", ".profil-masque.txt"},
      {"/dossier/sans_point", document::ExportMode::masquer, "txt", "sans_point-masque.txt"},
      {"/dossier/archive.", document::ExportMode::masquer, "txt", "archive-masque.txt"},
      {"/dossier/données été.docx", document::ExportMode::masquer, "docx",
       "données été-masque.docx"},
      {"/dossier/caf\xE9.txt", document::ExportMode::masquer, "txt", "caf\xEF\xBF\xBD-masque.txt"},
      {"/", document::ExportMode::masquer, "pdf", "document-masque.pdf"},
      {"/dossier/..", document::ExportMode::masquer, "pdf", "document-masque.pdf"},
      {"", document::ExportMode::pseudonymiser, "pdf", "document-pseudonymise.pdf"},
  };
  // "/" and "/dossier/.." both expect document-masque.pdf without a number, which holds only
  // because proposing a name creates no file. Those two and the empty path have no usable file
  // name and fall back to "document". The byte E9 is not valid UTF-8 on its own and becomes
  // U+FFFD, written EF BF BD.
  for (const auto& c : cases) {
    EXPECT_EQ(default_output_name(folder_.path(), c.source, c.mode, c.extension), in_folder(c.name))
        << c.source;
  }
}

TEST_F(OutputName, TakenNamesAreSkippedWithANumber) {
  const fs::path source = "/ailleurs/Contrat.pdf";
  touch("Contrat-masque.pdf");
  EXPECT_EQ(default_output_name(folder_.path(), source, document::ExportMode::masquer, "pdf"),
            in_folder("Contrat-masque 2.pdf"));
  // A sub-folder with the name counts as taken too.
  fs::create_directory(in_folder("Contrat-masque 2.pdf"));
  // With the plain name, 2 and 4 taken, the answer is 3: the first gap is used, not the number
  // after the highest.
  touch("Contrat-masque 4.pdf");
  EXPECT_EQ(default_output_name(folder_.path(), source, document::ExportMode::masquer, "pdf"),
            in_folder("Contrat-masque 3.pdf"));
  // Other modes and extensions have their own names.
  EXPECT_EQ(default_output_name(folder_.path(), source, document::ExportMode::pseudonymiser, "pdf"),
            in_folder("Contrat-pseudonymise.pdf"));
}

TEST_F(OutputName, ASymbolicLinkAtTheNameIsTakenAndNeverFollowed) {
  const fs::path target = in_folder("cible-hors-dossier");
  fs::create_symlink(target, in_folder("Contrat-masque.pdf"));  // dangling
  EXPECT_EQ(
      default_output_name(folder_.path(), "/x/Contrat.pdf", document::ExportMode::masquer, "pdf"),
      in_folder("Contrat-masque 2.pdf"));

  // The writing call must pass over the link just as the proposal does; writing through it would
  // create the target.
  const Result<fs::path> claimed = write_under_free_output_name(
      folder_.path(), "/x/Contrat.pdf", document::ExportMode::masquer, "pdf", "contenu");
  ASSERT_TRUE(claimed) << claimed.error();
  EXPECT_EQ(*claimed, in_folder("Contrat-masque 2.pdf"));
  // symlink_status looks at the entry itself, so even a dangling link at the target would be
  // noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
  EXPECT_TRUE(fs::is_symlink(in_folder("Contrat-masque.pdf")));
}

TEST_F(OutputName, WritingUnderAFreeNameNeverSharesANameAndLeavesNothingElse) {
  // Two sources with one file name from different folders, written into one folder.
  const Result<fs::path> first = write_under_free_output_name(
      folder_.path(), "/a/report.pdf", document::ExportMode::masquer, "pdf", "premier");
  const Result<fs::path> second = write_under_free_output_name(
      folder_.path(), "/b/report.pdf", document::ExportMode::masquer, "pdf", "second");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, in_folder("report-masque.pdf"));
  EXPECT_EQ(*second, in_folder("report-masque 2.pdf"));
  EXPECT_EQ(test_files::read_file(*first), "premier");
  EXPECT_EQ(test_files::read_file(*second), "second");
  // Exactly the two copies: no temporary file stays behind after a write.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 2);
  EXPECT_EQ(
      default_output_name(folder_.path(), "/c/report.pdf", document::ExportMode::masquer, "pdf"),
      in_folder("report-masque 3.pdf"));
}

TEST_F(OutputName, ClaimingPassesOverTheNamesTheCallerCallsTaken) {
  // report.pdf and report.docx would share the table file report-pseudonymise-table.csv.
  touch("report-pseudonymise-table.csv");
  // Stands for a caller that puts a table beside each copy. "report-pseudonymise.docx" leads to
  // "report-pseudonymise-table.csv", which exists, so the name is refused although no such docx
  // does; with " 2" the table name is free.
  const auto table_taken = [](const fs::path& candidate) {
    // replace_extension changes the path in place, so it works on a copy of the candidate.
    fs::path table = candidate;
    table.replace_extension();
    return fs::exists(table.string() + "-table.csv");
  };
  const Result<fs::path> claimed =
      write_under_free_output_name(folder_.path(), "/b/report.docx",
                                   document::ExportMode::pseudonymiser, "docx", "x", table_taken);
  ASSERT_TRUE(claimed) << claimed.error();
  EXPECT_EQ(*claimed, in_folder("report-pseudonymise 2.docx"));
  EXPECT_FALSE(fs::exists(in_folder("report-pseudonymise.docx")));
}

TEST_F(OutputName, ClaimInAMissingFolderFailsWithTheCause) {
  // A missing folder must end the search at once with the system's cause, not count as a taken
  // name, which would make it try numbers without end.
  const Result<fs::path> claimed = write_under_free_output_name(
      folder_.path() / "absent", "/a/report.pdf", document::ExportMode::masquer, "pdf", "x");
  ASSERT_FALSE(claimed);
  EXPECT_EQ(claimed.error(),
            "Écriture impossible : aucun fichier ou dossier de ce nom (os error 2)");
}

}  // namespace
}  // namespace zephane::exporting
