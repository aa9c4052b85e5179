// Opening documents and the sample: ids, files already open, and what is answered when
// the engine or the sample is missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "command/first_screen.h"
#include "produced_files.h"
#include "zephane/document/analysis_json.h"
#include "zephane/text/json_literals.h"

namespace zephane::app::testing {
namespace {

// A workbook whose sheet or structure is protected is written encrypted with the default
// password (RC4 by Excel 97 and later, the XOR obfuscation by Excel 5), which reads it;
// another password keeps it refused.
TEST(Opening, AProtectedWorkbookOpensAndAnEncryptedOneIsRefused) {
  struct Case {
    const char* fixture;
    const char* name;
    const char* phone;
    std::string filepass;           // the record's header
    std::size_t password_check_at;  // a byte of the password's check, from the record's body
  };
  const std::vector<Case> cases = {
      {"feuille-protegee.xls", "Lucien Ferrandi", "06 47 21 88 19",
       std::string("\x2F\x00\x36\x00", 4), 6 + 16 + 16},
      {"feuille-excel5.xls", "Rosalie Vandamme", "06 51 42 73 08",
       std::string("\x2F\x00\x04\x00", 4), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempFolder folder;
    CommandHarness commands;
    const Json opened =
        answer_of(commands.call("ouvrir_document", {{"path", app_fixture(c.fixture)}}));
    ASSERT_TRUE(opened.is_object());
    EXPECT_EQ(opened["analysis"]["blocks"][0]["text"], c.name);
    EXPECT_EQ(opened["analysis"]["blocks"][1]["text"], c.phone);

    // The same file whose password check names another password.
    std::string other = read_file(app_fixture(c.fixture));
    const std::size_t filepass = other.find(c.filepass);
    ASSERT_NE(filepass, std::string::npos);
    other[filepass + 4 + c.password_check_at] ^= 1;
    const Reply refused =
        commands.call("ouvrir_document", {{"path", folder.write("chiffre.xls", other)}});
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.text.find("protégé par un mot de passe"), std::string::npos) << refused.text;
  }
}

// A legacy workbook written with the first versions' text and number records, as old
// writers still write them: its cells are read, named where one cannot be, and its masked
// copy holds the sheet without the names.
TEST(Opening, AWorkbookOfTheFirstVersionsRecordsIsReadAndMasked) {
  TempFolder folder;
  const std::filesystem::path workbook = app_fixture("anciens-enregistrements.xls");
  CommandHarness commands;
  const Json opened = answer_of(commands.call("ouvrir_document", {{"path", workbook}}));
  std::vector<std::string> blocks;
  for (const Json& block : opened["analysis"]["blocks"]) blocks.push_back(block["text"]);
  EXPECT_EQ(blocks, (std::vector<std::string>{"Nom", "Ville", "Rosalie Vandamme", "Roubaix",
                                              "Lucien Ferrandi", "59100", "Clients"}));
  const Json& warnings = opened["analysis"]["warnings"];
  ASSERT_GE(warnings.size(), 2u);
  EXPECT_TRUE(warnings[1].get<std::string>().starts_with(
      "Onglet « Clients » : 1 enregistrement de cellule illisible (type 0x0004) n'a pas pu être "
      "lu : "))
      << warnings[1];

  Json ids = Json::array();
  for (const Json& detection : opened["analysis"]["detections"]) {
    if (detection["category"] == "personne") ids.push_back(detection["id"]);
  }
  EXPECT_EQ(ids.size(), 2u);
  const std::filesystem::path output = folder.path() / "clients-masque.xlsx";
  const Json exported = answer_of(
      commands.call("exporter", {{"ids", ids}, {"mode", "masquer"}, {"destination", output}}));
  EXPECT_EQ(exported["verification"]["ok"], true);
  const std::string texts = package_texts(output);
  for (const char* kept : {"Nom", "Ville", "Roubaix", "59100"}) {
    EXPECT_NE(texts.find(kept), std::string::npos) << kept << " lost from " << texts;
  }
  for (const char* name : {"Vandamme", "Ferrandi"}) {
    EXPECT_EQ(texts.find(name), std::string::npos) << name << " left in " << texts;
  }
}

TEST(Opening, IdsFollowEachOtherAndAFailedOpeningTakesNone) {
  TempFolder folder;
  const auto first = folder.write("un.pdf", text_pdf("Premier"));
  const auto second = folder.write("deux.pdf", text_pdf("Second"));
  const auto broken = folder.write("casse.pdf", "%PDF-1.7 rien");
  CommandHarness commands;

  const Json opened = answer_of(commands.call("ouvrir_document", {{"path", first}}));
  EXPECT_EQ(opened["id"], 1);
  EXPECT_EQ(opened["already"], false);
  EXPECT_EQ(opened["name"], "un.pdf");
  EXPECT_EQ(opened["path"], first.string());
  EXPECT_EQ(opened["size"], std::filesystem::file_size(first));
  EXPECT_EQ(opened["out_ext"], "pdf");
  EXPECT_EQ(opened["converted"], false);
  EXPECT_EQ(opened["example"], false);
  EXPECT_EQ(opened["analysis"]["format"], "pdf");

  for (const auto& refused : {broken, folder.path() / "absent.pdf", folder.path() / "notes.doc"}) {
    const Reply failed = commands.call("ouvrir_document", {{"path", refused}});
    EXPECT_FALSE(failed.ok) << refused;
    EXPECT_FALSE(failed.text.empty());
  }
  EXPECT_EQ(open_id(commands, second), 2u);
  EXPECT_EQ(commands.documents().lock()->list.size(), 2u);
}

// The answer is compact JSON written member after member, the analysis exactly as its own
// writer gives it, whether the document was just read or was open already.
TEST(Opening, TheAnswerIsTheCompactTextOfItsMembers) {
  TempFolder folder;
  const auto file = folder.write("lettre.pdf", text_pdf("Maître Hélène DURAND, 04 78 62 10 90"));
  CommandHarness commands;
  for (const bool already : {false, true}) {
    const Reply opened = commands.call("ouvrir_document", {{"path", file}});
    ASSERT_TRUE(opened.ok) << opened.text;
    const std::string analysis =
        document::analysis_json(commands.documents().lock()->list.front().analysis);
    std::string path;
    text::append_json_string(path, file.string());
    EXPECT_EQ(opened.text, std::string("{\"id\":1,\"already\":") + (already ? "true" : "false") +
                               ",\"name\":\"lettre.pdf\",\"path\":" + path +
                               ",\"size\":" + std::to_string(std::filesystem::file_size(file)) +
                               ",\"out_ext\":\"pdf\",\"converted\":false,\"example\":false,"
                               "\"analysis\":" +
                               analysis + "}");
  }
}

// Ahead of a long answer, to a caller that takes it, the first screen the window's page draws
// before the rest: the same answer, its analysis reduced to the first rows. The answer itself
// is the one every caller gets; a short answer sends nothing ahead.
TEST(Opening, ALongAnswerSendsItsFirstScreenAheadAndAShortOneNothing) {
  TempFolder folder;
  std::string lines = "Nom;Courriel;Téléphone\n";
  for (int n = 1; n <= 5000; ++n) {
    const std::string phone = std::to_string(10000000 + n);
    lines += "Client " + std::to_string(n) + ";client" + std::to_string(n) + "@exemple.fr;06 " +
             phone.substr(0, 2) + " " + phone.substr(2, 2) + " " + phone.substr(4, 2) + " " +
             phone.substr(6, 2) + "\n";
  }
  const auto file = folder.write("a.csv", lines);
  CommandHarness left;
  const Reply plain = left.call("ouvrir_document", {{"path", file}});
  ASSERT_TRUE(plain.ok) << plain.text;
  CommandHarness window;
  const auto open = [&](const std::filesystem::path& path) {
    return window.dispatch().call("ouvrir_document", {{"path", path}}, Ahead::taken);
  };
  const Answer opened = open(file);
  ASSERT_TRUE(opened.reply.ok) << opened.reply.text;
  ASSERT_GT(opened.reply.text.size(), long_answer_bytes);
  EXPECT_EQ(opened.reply, plain) << "the answer is the same whoever takes a first screen";
  ASSERT_TRUE(opened.ahead);
  const Json whole = Json::parse(opened.reply.text);
  Json first = Json::parse(*opened.ahead);
  EXPECT_EQ(first["analysis"]["sheets"][0]["cells"].back()["row"], 120);
  EXPECT_LT(first["analysis"]["detections"].size(), whole["analysis"]["detections"].size());
  first["analysis"] = whole["analysis"];
  EXPECT_EQ(first, whole) << "the same answer but for its analysis";

  EXPECT_FALSE(open(file).ahead) << "a file open already shows its tab again";
  const Answer short_one = open(folder.write("b.pdf", text_pdf("Court")));
  ASSERT_TRUE(short_one.reply.ok);
  EXPECT_FALSE(short_one.ahead);
}

TEST(Opening, TheSameFileUnderAnotherSpellingIsFoundOpen) {
  TempFolder folder;
  const auto file = folder.write("dossier/contrat.pdf", text_pdf("Contrat"));
  std::filesystem::create_symlink(file, folder.path() / "lien.pdf");
  std::filesystem::create_hard_link(file, folder.path() / "autre-nom.pdf");
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, file), 1u);
  const auto other = folder.write("autre.pdf", text_pdf("Autre"));
  ASSERT_EQ(open_id(commands, other), 2u);

  const std::string spellings[] = {
      folder.path().string() + "//dossier/./contrat.pdf",
      (folder.path() / "dossier" / ".." / "dossier" / "contrat.pdf").string(),
      (folder.path() / "lien.pdf").string(),
      (folder.path() / "autre-nom.pdf").string(),
  };
  for (const std::string& spelling : spellings) {
    const Json again = answer_of(commands.call("ouvrir_document", {{"path", spelling}}));
    EXPECT_EQ(again["id"], 1) << spelling;
    EXPECT_EQ(again["already"], true) << spelling;
    EXPECT_EQ(again["path"], spelling);
    EXPECT_EQ(again["name"], "contrat.pdf");
    EXPECT_EQ(commands.documents().lock()->active_id, 1u);
    ASSERT_EQ(open_id(commands, other), 2u);
  }
  EXPECT_EQ(commands.documents().lock()->list.size(), 2u);
}

TEST(Opening, AFileAlreadyOpenAnswersItsSelectionsWithoutTheEngineOrTheNewTerms) {
  TempFolder folder;
  const auto file = folder.write("a.pdf", text_pdf("Madame Odile Ferrand"));
  CommandHarness commands;
  const Json first = answer_of(commands.call("ouvrir_document", {{"path", file}}));
  {
    auto documents = commands.documents().lock();
    document::Detection selection;
    selection.id = "m1";
    selection.text = "Odile";
    selection.category = detect::Category::manuel;
    documents->list.front().selections.push_back(selection);
  }
  commands.engine().lock()->reset();

  const Json again = answer_of(commands.call("ouvrir_document", {{"path", file},
                                                                 {"termes",
                                                                  {"terme\x1f"
                                                                   "Madame"}}}));
  EXPECT_EQ(again["already"], true);
  const Json& detections = again["analysis"]["detections"];
  ASSERT_EQ(detections.size(), first["analysis"]["detections"].size() + 1);
  EXPECT_EQ(detections.back()["id"], "m1");

  const Reply fresh =
      commands.call("ouvrir_document", {{"path", folder.write("b.pdf", text_pdf("Autre"))}});
  EXPECT_FALSE(fresh.ok);
  EXPECT_TRUE(fresh.text.starts_with("Le moteur PDF n'a pas pu être chargé.")) << fresh.text;
}

TEST(Opening, WithoutTheEngineModuleOpeningSaysWhy) {
  TempFolder folder;
  const auto file = folder.write("a.pdf", text_pdf("Texte"));
  CommandHarness commands(Engine::missing);
  EXPECT_EQ(commands.call("ouvrir_document", {{"path", file}}).text,
            "Le moteur PDF n'a pas pu être chargé.\n\nDétail : bibliothèque introuvable dans "
            "l'application");
  pdf::engine_load_error().set("");
  const Reply without_detail = commands.call("ouvrir_document", {{"path", file}});
  EXPECT_FALSE(without_detail.ok);
  EXPECT_EQ(without_detail.text, "Le moteur PDF n'a pas pu être chargé.");
  EXPECT_TRUE(commands.documents().lock()->list.empty());
}

TEST(Opening, APoisonedEngineLockAnswersEngineUnavailable) {
  TempFolder folder;
  const auto file = folder.write("a.pdf", text_pdf("Texte"));
  CommandHarness commands;
  try {
    auto held = commands.engine().lock();
    throw std::runtime_error("panne");
  } catch (const std::runtime_error&) {
  }
  const Reply opened = commands.call("ouvrir_document", {{"path", file}});
  EXPECT_FALSE(opened.ok);
  EXPECT_EQ(opened.text, "Moteur indisponible");
}

TEST(Opening, SizeIsThatOfTheBytesWorkedOn) {
  CommandHarness commands;
  const auto picture = core_fixture("images/quadrants.png");
  const Json image = answer_of(commands.call("ouvrir_document", {{"path", picture}}));
  EXPECT_EQ(image["out_ext"], "png");
  EXPECT_EQ(image["analysis"]["format"], "image");
  const auto workbook = core_fixture("office/workbooks/workbook.xls");
  const Json converted = answer_of(commands.call("ouvrir_document", {{"path", workbook}}));
  EXPECT_EQ(converted["out_ext"], "xlsx");
  EXPECT_EQ(converted["converted"], true);
  EXPECT_EQ(converted["analysis"]["format"], "xlsx");

  auto documents = commands.documents().lock();
  ASSERT_EQ(documents->list.size(), 2u);
  const std::string& pdf_of_picture = documents->list[0].input.bytes;
  EXPECT_TRUE(pdf_of_picture.starts_with("%PDF"));
  EXPECT_EQ(image["size"], pdf_of_picture.size());
  EXPECT_NE(image["size"], std::filesystem::file_size(picture));
  const std::string& xlsx = documents->list[1].input.bytes;
  EXPECT_TRUE(xlsx.starts_with("PK"));
  EXPECT_EQ(converted["size"], xlsx.size());
}

TEST(Opening, TheSampleOpensOnceAndIsFoundOpenTheSecondTime) {
  CommandHarness commands;
  const Json first = answer_of(commands.call("ouvrir_exemple", {{"termes", nullptr}}));
  EXPECT_EQ(first["id"], 1);
  EXPECT_EQ(first["already"], false);
  EXPECT_EQ(first["example"], true);
  EXPECT_EQ(first["name"], "Exemple fictif.pdf");
  EXPECT_FALSE(first["analysis"]["detections"].empty());
  const Json second = answer_of(commands.call("ouvrir_exemple"));
  EXPECT_EQ(second["id"], 1);
  EXPECT_EQ(second["already"], true);
  EXPECT_EQ(second["example"], true);
  EXPECT_EQ(second["analysis"], first["analysis"]);
}

TEST(Opening, AMissingSampleSaysWhere) {
  CommandHarness no_resources(Engine::loaded, std::nullopt, std::nullopt);
  EXPECT_EQ(no_resources.call("ouvrir_exemple").text, "Exemple introuvable.");
  TempFolder empty;
  CommandHarness without_sample(Engine::loaded, std::nullopt, empty.path());
  EXPECT_EQ(without_sample.call("ouvrir_exemple").text,
            "Le document d'exemple est introuvable dans l'application.");
}

}  // namespace
}  // namespace zephane::app::testing
