// The output path proposed for the active document.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_test_support.h"

namespace zephane::app::testing {
namespace {

// Asks nom_par_defaut for an output path through a CommandHarness and compares the answer with
// paths built from temporary folders. The proposal depends on the active document, so the open_id,
// ouvrir_exemple or activer_document call before it decides what is expected. A successful answer
// is unwrapped from its JSON string, while a refusal passes through as plain text, so one string
// comparison covers both.
std::string proposal(CommandHarness& commands, const char* mode) {
  const Reply answer = commands.call("nom_par_defaut", {{"mode", mode}});
  return answer.ok ? Json::parse(answer.text).get<std::string>() : answer.text;
}

TEST(OutputName, NextToTheSourceNamedByModeAndNumberedPastWhatExists) {
  TempFolder folder;
  const auto contrat = folder.write("Dossiers/Contrat.pdf", text_pdf("Contrat"));
  const auto table = folder.write("Tableaux/Tableau.xls",
                                  read_file(core_fixture("office/workbooks/workbook.xls")));
  const auto scan =
      folder.write("Photos/scan.tiff", read_file(core_fixture("images/quadrants.tif")));
  const auto homonym = folder.write("Autres/Contrat.pdf", text_pdf("Autre contrat"));
  CommandHarness commands;
  EXPECT_EQ(proposal(commands, "masquer"), "Aucun document ouvert.");

  const std::uint32_t contrat_id = open_id(commands, contrat);
  const std::string dossiers = (folder.path() / "Dossiers").string();
  EXPECT_EQ(proposal(commands, "masquer"), dossiers + "/Contrat-masque.pdf");
  EXPECT_EQ(proposal(commands, "pseudonymiser"), dossiers + "/Contrat-pseudonymise.pdf");
  // Empty files are enough, since it is the names that count: with the plain name and number 2
  // taken, the proposal moves on to 3.
  folder.write("Dossiers/Contrat-masque.pdf", "");
  folder.write("Dossiers/Contrat-masque 2.pdf", "");
  EXPECT_EQ(proposal(commands, "masquer"), dossiers + "/Contrat-masque 3.pdf");
  // The link's target does not exist, and std::filesystem::exists follows links and would answer
  // false. Expecting number 2 shows that the link itself takes the name.
  std::filesystem::create_symlink(folder.path() / "nulle-part",
                                  folder.path() / "Dossiers/Contrat-pseudonymise.pdf");
  EXPECT_EQ(proposal(commands, "pseudonymiser"), dossiers + "/Contrat-pseudonymise 2.pdf");

  open_id(commands, table);
  EXPECT_EQ(proposal(commands, "masquer"),
            (folder.path() / "Tableaux/Tableau-masque.xlsx").string());
  open_id(commands, scan);
  EXPECT_EQ(proposal(commands, "masquer"), (folder.path() / "Photos/scan-masque.png").string());
  // The same file name in another folder gets no number, because the names taken in Dossiers do
  // not count in Autres.
  open_id(commands, homonym);
  EXPECT_EQ(proposal(commands, "masquer"), (folder.path() / "Autres/Contrat-masque.pdf").string());
  ASSERT_TRUE(commands.call("activer_document", {{"id", contrat_id}}).ok);
  EXPECT_EQ(proposal(commands, "masquer"), dossiers + "/Contrat-masque 3.pdf");
  // Asking for a name must not create the file.
  EXPECT_FALSE(std::filesystem::exists(dossiers + "/Contrat-masque 3.pdf"));
}

// The sample lies among the program's files, where an installed system lets nobody write.
TEST(OutputName, TheSampleGoesToTheDocumentsFolderElseToTheHomeFolder) {
  TempFolder documents;
  TempFolder home;
  CommandHarness with_documents(Engine::loaded, documents.path(), ZEPHANE_RESOURCES, home.path());
  ASSERT_TRUE(with_documents.call("ouvrir_exemple").ok);
  EXPECT_EQ(proposal(with_documents, "masquer"),
            (documents.path() / "Exemple fictif-masque.pdf").string());

  // std::nullopt stands for a missing documents folder, which leaves the home folder as the
  // destination.
  CommandHarness without_documents(Engine::loaded, std::nullopt, ZEPHANE_RESOURCES, home.path());
  ASSERT_TRUE(without_documents.call("ouvrir_exemple").ok);
  EXPECT_EQ(proposal(without_documents, "pseudonymiser"),
            (home.path() / "Exemple fictif-pseudonymise.pdf").string());
}

}  // namespace
}  // namespace zephane::app::testing
