// The batch's file list and its report, through the dispatcher as the page calls them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dispatch_harness.h"

namespace zephane::app {
namespace {

using testing::Answer;
using testing::DispatchHarness;
using testing::TemporaryFolder;

void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

Json listed(DispatchHarness& harness, const std::vector<std::string>& paths) {
  const auto answer = harness.call("lister_lot", {{"chemins", paths}});
  EXPECT_TRUE(answer.reply.ok) << answer.reply.text;
  return answer.reply.ok ? Json::parse(answer.reply.text) : Json();
}

TEST(ListerLot, KeepsAFoldersSupportedFilesInByteOrderOfTheirNames) {
  TemporaryFolder folder;
  const auto& dir = folder.path();
  for (const char* name :
       {"b.pdf", "A.docx", "notes.TXT", "photo.heic", "rapport-masque 2.pdf",
        "rapport-masque12.pdf", "rapport-pseudonymise 3.docx", "Rapport-MASQUE.pdf", ".cache.pdf",
        "~$lettre.docx", "fichier10.pdf", "fichier2.pdf", "sans extension", "ancien.ppt"}) {
    touch(dir / name);
  }
  std::filesystem::create_directory(dir / "sous.pdf");
  touch(dir / "sous.pdf" / "dedans.pdf");
  std::filesystem::create_symlink(dir / "absent.pdf", dir / "lien.pdf");
  std::filesystem::create_symlink(dir / "b.pdf", dir / "vers-b.pdf");

  DispatchHarness harness;
  const std::string base = dir.string();
  EXPECT_EQ(listed(harness, {base}),
            Json({base + "/A.docx", base + "/Rapport-MASQUE.pdf", base + "/b.pdf",
                  base + "/fichier10.pdf", base + "/fichier2.pdf", base + "/notes.TXT",
                  base + "/vers-b.pdf"}));
  EXPECT_EQ(listed(harness, {base + "/"}).front(), base + "/A.docx");
}

TEST(ListerLot, KeepsFilesGivenDirectlyByTheirExtensionOnly) {
  TemporaryFolder folder;
  const std::string dir = folder.path().string();
  for (const char* name : {"rapport-masque.pdf", ".cache.pdf", "~$lettre.docx", ".pdf"}) {
    touch(folder.path() / name);
  }
  DispatchHarness harness;
  EXPECT_EQ(listed(harness, {}), Json::array());
  EXPECT_EQ(
      listed(harness, {dir + "/rapport-masque.pdf", dir + "/.cache.pdf", dir + "/~$lettre.docx",
                       dir + "/.pdf", "/absent/x.pdf", "/absent/x.heic", "/absent/y.PdF",
                       "/absent/..", "/absent/z.p\xc3\xa9", "/absent/", ""}),
      Json({dir + "/rapport-masque.pdf", dir + "/.cache.pdf", dir + "/~$lettre.docx",
            "/absent/x.pdf", "/absent/y.PdF"}));
}

TEST(ListerLot, DropsOnlyEqualPathsNextToEachOther) {
  TemporaryFolder two;
  touch(two.path() / "a.pdf");
  touch(two.path() / "b.pdf");
  TemporaryFolder one;
  touch(one.path() / "seul.pdf");
  const std::string a = two.path().string() + "/a.pdf";
  const std::string b = two.path().string() + "/b.pdf";

  DispatchHarness harness;
  EXPECT_EQ(listed(harness, {two.path().string(), two.path().string()}), Json({a, b, a, b}));
  EXPECT_EQ(listed(harness, {one.path().string(), one.path().string()}).size(), 1U);
  EXPECT_EQ(listed(harness, {"/d/a.pdf", "/d//a.pdf", "//d/a.pdf/", "d/a.pdf", "/d/a.pdf"}),
            Json({"/d/a.pdf", "d/a.pdf", "/d/a.pdf"}));
  EXPECT_EQ(listed(harness, {"/d/A.pdf", "/d/a.pdf"}), Json({"/d/A.pdf", "/d/a.pdf"}));
}

TEST(ListerLot, FailsWholeOnAFolderItCannotList) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser lists every folder";
  TemporaryFolder folder;
  const auto closed = folder.path() / "ferme";
  std::filesystem::create_directory(closed);
  std::filesystem::permissions(closed, std::filesystem::perms::none);
  DispatchHarness harness;
  const auto answer = harness.call("lister_lot", {{"chemins", {"/absent/x.pdf", closed.string()}}});
  std::filesystem::permissions(closed, std::filesystem::perms::owner_all);
  EXPECT_FALSE(answer.reply.ok);
  EXPECT_TRUE(answer.reply.text.starts_with("Dossier illisible : ")) << answer.reply.text;
  EXPECT_GT(answer.reply.text.size(), std::string("Dossier illisible : ").size());
}

constexpr std::string_view report_start =
    "\xEF\xBB\xBF"
    "Fichier;Résultat;Données détectées;Données traitées;Fichier produit;Message\r\n";

Json item(std::string name, Json output, std::string status, std::string message,
          std::uint64_t detections, std::uint64_t treated) {
  return {{"source", "/docs/" + name}, {"name", name},
          {"output", output},          {"status", status},
          {"message", message},        {"detections", detections},
          {"treated", treated},        {"warnings", Json::array({"ignoré"})}};
}

Answer save_report(DispatchHarness& harness, const std::filesystem::path& destination,
                   Json resume) {
  return harness.call("enregistrer_rapport_lot",
                      {{"destination", destination.string()}, {"resume", std::move(resume)}});
}

TEST(EnregistrerRapportLot, WritesOneQuotedLinePerFileAfterTheHeader) {
  TemporaryFolder folder;
  const auto destination = folder.path() / "rapport";
  const Json items = {
      item("a.pdf", "/sortie/dossier/a-masque.pdf", "ok", "", 12, 0),
      item("b \"deux\".docx", nullptr, "refuse", "Il reste ; des \"noms\"\r\nà relire", 3, 2),
      item("=HYPERLINK(\"x\").pdf", "/sortie/", "a_relire", "@SOMME(A1)", 0, 0),
      item("+c.txt", "/sortie/..", "erreur", "-1", 18446744073709551615ULL, 7),
      item("d.csv", nullptr, "annule", "\tonglet", 0, 0)};
  DispatchHarness harness;
  const auto answer =
      save_report(harness, destination, {{"items", items}, {"table", Json::array()}});
  ASSERT_EQ(answer.reply, Reply::answer("null"));
  EXPECT_EQ(read_bytes(destination),
            std::string(report_start) +
                "\"a.pdf\";\"Vérifié\";12;0;\"a-masque.pdf\";\"\"\r\n"
                "\"b \"\"deux\"\".docx\";\"Refusé\";3;2;\"\";"
                "\"Il reste ; des \"\"noms\"\"\r\nà relire\"\r\n"
                "\"'=HYPERLINK(\"\"x\"\").pdf\";\"Vérifié, à relire (OCR)\";0;0;\"sortie\";"
                "\"'@SOMME(A1)\"\r\n"
                "\"'+c.txt\";\"Erreur\";18446744073709551615;7;\"\";\"'-1\"\r\n"
                "\"d.csv\";\"Annulé\";0;0;\"\";\"'\tonglet\"\r\n");
}

TEST(EnregistrerRapportLot, WritesTheHeaderAloneForAnEmptyBatchAndReplacesAnEarlierReport) {
  TemporaryFolder folder;
  const auto destination = folder.path() / "rapport.csv";
  DispatchHarness harness;
  ASSERT_TRUE(
      save_report(harness, destination,
                  {{"items", {item("a.pdf", nullptr, "ok", "", 1, 1)}}, {"table", Json::array()}})
          .reply.ok);
  ASSERT_TRUE(
      save_report(harness, destination, Json::array({Json::array(), Json::array()})).reply.ok);
  EXPECT_EQ(read_bytes(destination), report_start);
  EXPECT_EQ(report_start.size(), 86U);
}

TEST(EnregistrerRapportLot, ReportsAWriteItCannotMakeAndCreatesNoFolder) {
  TemporaryFolder folder;
  const auto destination = folder.path() / "absent" / "rapport.csv";
  DispatchHarness harness;
  const auto answer =
      save_report(harness, destination, Json::array({Json::array(), Json::array()}));
  EXPECT_FALSE(answer.reply.ok);
  EXPECT_TRUE(answer.reply.text.starts_with("Écriture impossible : ")) << answer.reply.text;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "absent"));
}

}  // namespace
}  // namespace zephane::app
