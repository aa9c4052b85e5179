// Exporting the active document through the dispatcher: the file written, read back by
// independent tools, the answer, the refusals and the last export's table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "produced_files.h"

namespace zephane::app::testing {
namespace {

namespace fs = std::filesystem;

// Exports opened documents through the dispatcher in both modes, then reads the produced files
// back and compares them with the answer and with the table kept in the harness state. Most of the
// flow is shared: ticked collects the ids and texts to treat from the opening answer, export_call
// builds the arguments, and the checks look at the disk, the reply and last_export_table. That
// table is shared state which a later export replaces or clears, so the order of exports within a
// test matters.
constexpr const char* keeps_source =
    "Choisissez un autre nom : le document d'origine n'est jamais écrasé.";
// Ends in a newline because the problem found follows on its own line; the refusal test joins the
// two to compare the whole message.
constexpr const char* refusal_prefix =
    "Export annulé : la vérification a trouvé des données encore présentes.\n";

struct Fixture {
  const char* name;
  // Chooses how expect_none_readable gets the text out of the produced file, since a scan and a
  // text PDF share an extension but not a reader.
  Reader reader;
  const char* out_ext;
};

const std::vector<Fixture> fixtures = {
    {"trois-pages.pdf", Reader::pdf_text, "pdf"},  {"scan.pdf", Reader::pdf_scan, "pdf"},
    {"convocation.docx", Reader::package, "docx"}, {"salaries.xlsx", Reader::package, "xlsx"},
    {"clients.csv", Reader::text, "csv"},          {"note.txt", Reader::text, "txt"},
};

// The ids and texts of the detections treated by default.
struct Ticked {
  // Starts as an array so that a document with nothing ticked still sends [] and not null.
  Json ids = Json::array();
  std::vector<std::string> texts;
};

Ticked ticked(const Json& opened) {
  Ticked ticked;
  for (const Json& detection : opened["analysis"]["detections"]) {
    // Detections that are off by default stay out of both lists, so ids and texts keep matching
    // positions.
    if (!detection["enabled"].get<bool>()) continue;
    ticked.ids.push_back(detection["id"]);
    ticked.texts.push_back(detection["text"].get<std::string>());
  }
  return ticked;
}

Json export_call(const Json& ids, const char* mode, const fs::path& destination,
                 const Json& forcer = nullptr) {
  // forcer is sent even when it is null, so an unforced call carries the key with a null value.
  return {{"ids", ids}, {"mode", mode}, {"destination", destination}, {"forcer", forcer}};
}

class EveryKind : public ::testing::TestWithParam<Fixture> {};

TEST_P(EveryKind, BothModesLeaveNoTreatedValueReadableAndAnswerWhatWasDone) {
  const Fixture& fixture = GetParam();
  CommandHarness commands;
  const Ticked treated =
      ticked(answer_of(commands.call("ouvrir_document", {{"path", app_fixture(fixture.name)}})));
  // With no texts, the search for readable values further down would pass without checking
  // anything.
  ASSERT_FALSE(treated.texts.empty());
  for (const char* mode : {"masquer", "pseudonymiser"}) {
    SCOPED_TRACE(mode);
    // A new folder for each mode means that the output found below was written by this very call,
    // not left by the mode before.
    TempFolder folder;
    const fs::path output = folder.path() / (std::string("sortie.") + fixture.out_ext);

    const Json result =
        answer_of(commands.call("exporter", export_call(treated.ids, mode, output)));
    ASSERT_TRUE(fs::exists(output));
    expect_none_readable(fixture.reader, output, treated.texts);
    EXPECT_EQ(result["path"], output.string());
    EXPECT_EQ(result["verification"]["ok"], true);
    EXPECT_GT(result["verification"]["checked_values"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(result["verification"]["problems"], Json::array());
    EXPECT_GT(result["report"]["zones"].get<std::uint64_t>(), 0u);
    EXPECT_TRUE(result["report"]["warnings"].is_array());
    EXPECT_EQ(result["force"], false);
    // Copies the table in a single statement, so the temporary from lock() is gone before the loop
    // makes its next call.
    const std::optional<Table> kept = *commands.state().last_export_table.lock();
    // Masking has no pseudonyms to map back, so both the answer's table and the kept one must be
    // empty; the checks after this block only suit the other mode.
    if (std::string(mode) == "masquer") {
      EXPECT_EQ(result["table"], Json::array());
      EXPECT_FALSE(kept.has_value());
      continue;
    }
    ASSERT_FALSE(result["table"].empty());
    EXPECT_EQ(result["table"][0]["pseudonym"].get<std::string>().substr(0, 1), "[");
    ASSERT_TRUE(kept.has_value());
    // The table records the bare file name of the output, for example sortie.pdf, and neither its
    // folder nor the source's name.
    EXPECT_EQ(kept->document, output.filename().string());
    EXPECT_EQ(kept->entries.size(), result["table"].size());
    EXPECT_EQ(kept->entries[0].pseudonym, result["table"][0]["pseudonym"]);
    EXPECT_EQ(kept->entries[0].values, result["table"][0]["values"]);
  }
}

INSTANTIATE_TEST_SUITE_P(SingleExport, EveryKind, ::testing::ValuesIn(fixtures),
                         [](const ::testing::TestParamInfo<Fixture>& param) {
                           std::string name = param.param.name;
                           // GoogleTest takes only letters, digits and underscores in parameter
                           // names, so trois-pages.pdf becomes trois_pages_pdf.
                           std::ranges::replace_if(
                               name, [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

TEST(SingleExport, NeverWritesOverTheSourceWhateverItsSpelling) {
  TempFolder folder;
  // Works on a copy, so that an overwrite would hit this file and leave the fixture intact for the
  // comparison at the end.
  const fs::path source = folder.write("dossier/note.txt", read_file(app_fixture("note.txt")));
  fs::create_symlink(source, folder.path() / "lien.txt");
  fs::create_hard_link(source, folder.path() / "autre-nom.txt");
  CommandHarness commands;
  // With nothing open, the missing document is reported before the destination is looked at.
  EXPECT_EQ(commands.call("exporter", export_call(Json::array(), "masquer", source)),
            Reply::error("Aucun document ouvert."));
  ASSERT_EQ(open_id(commands, source), 1u);
  // Comparing path strings would miss several of these: the symbolic link has to be followed, and
  // the hard link is a separate name with nothing to follow, so only the identity of the file
  // gives it away. The last two add slashes after a regular file's name.
  const std::string spellings[] = {
      source.string(),
      folder.path().string() + "//dossier/./note.txt",
      (folder.path() / "dossier" / ".." / "dossier" / "note.txt").string(),
      (folder.path() / "lien.txt").string(),
      (folder.path() / "autre-nom.txt").string(),
      source.string() + "/",
      source.string() + "//",
  };
  for (const std::string& spelling : spellings) {
    EXPECT_EQ(commands.call("exporter", export_call(Json::array({"b1-1"}), "masquer", spelling)),
              Reply::error(keeps_source))
        << spelling;
  }
  // Checks the bytes as well as the replies, since a refusal that came after the file was
  // truncated would still return the right message.
  EXPECT_EQ(read_file(source), read_file(app_fixture("note.txt")));
  // A folder is not the source, so it gets the system's own error instead; 21 is EISDIR on Linux.
  EXPECT_EQ(commands.call("exporter", export_call(Json::array({"b1-1"}), "masquer", folder.path())),
            Reply::error("Écriture impossible : c'est un dossier (os error 21)"));
}

TEST(SingleExport, ARefusedVerificationWritesNothingUntilTheCallIsForced) {
  // The name also stands in a part of the package that the writer leaves alone.
  TempFolder folder;
  const fs::path source = folder.write("annexe.docx", read_file(app_fixture("convocation.docx")));
  folder.write("customXml/item1.xml", "<client>Rémi Castagnet</client>");
  // Running zip from inside the folder stores the member under the relative name
  // customXml/item1.xml. The echo runs only if cd and zip both succeed, so "ok" proves that the
  // package was changed.
  ASSERT_EQ(command_output("cd " + quoted(folder.path()) +
                           " && zip -q annexe.docx customXml/item1.xml && echo ok"),
            "ok\n");
  CommandHarness commands;
  const Ticked treated = ticked(answer_of(commands.call("ouvrir_document", {{"path", source}})));
  // Plants a recognisable table, so the check after the refusal can tell an untouched table from
  // one that was replaced.
  commands.state().last_export_table.lock()->emplace(Table{.document = "avant", .entries = {}});
  const fs::path output = folder.path() / "annexe-pseudonymise.docx";

  const Reply refused =
      commands.call("exporter", export_call(treated.ids, "pseudonymiser", output));
  EXPECT_EQ(refused,
            Reply::error(std::string(refusal_prefix) +
                         "« Rémi Castagnet » est encore présent dans le document produit."));
  // The refusal must leave no partial file, since the leftover value would be readable in it.
  EXPECT_FALSE(fs::exists(output));
  EXPECT_EQ(commands.state().last_export_table.lock()->value().document, "avant");

  const Json forced =
      answer_of(commands.call("exporter", export_call(treated.ids, "pseudonymiser", output, true)));
  // force is true here because the verification failed and the call went ahead anyway; the
  // verification still reports its problem.
  EXPECT_EQ(forced["force"], true);
  EXPECT_EQ(forced["verification"]["ok"], false);
  EXPECT_EQ(forced["verification"]["problems"].size(), 1u);
  // The forced file keeps the extra part word for word, while the body, which the writer does
  // handle, no longer holds the name.
  EXPECT_EQ(package_member(output, "customXml/item1.xml"), "<client>Rémi Castagnet</client>");
  EXPECT_EQ(package_member(output, "word/document.xml").find("Castagnet"), std::string::npos);
  EXPECT_EQ(commands.state().last_export_table.lock()->value().document,
            "annexe-pseudonymise.docx");
}

TEST(SingleExport, EachExportNumbersFromOneAndLeavesItsOwnTable) {
  TempFolder folder;
  CommandHarness commands;
  const Ticked treated =
      ticked(answer_of(commands.call("ouvrir_document", {{"path", app_fixture("clients.csv")}})));
  const fs::path output = folder.path() / "clients-pseudonymise.csv";

  // Forcing a verified export changes nothing.
  const Json first =
      answer_of(commands.call("exporter", export_call(treated.ids, "pseudonymiser", output, true)));
  EXPECT_EQ(first["force"], false);
  const Json only_paul = Json::array({"b3-k2"});
  const Json second =
      answer_of(commands.call("exporter", export_call(only_paul, "pseudonymiser", output)));
  ASSERT_EQ(second["table"].size(), 1u);
  // Numbering belongs to a single export: it starts again at 1 here although the call before it
  // already numbered values.
  EXPECT_EQ(second["table"][0]["pseudonym"], "[PERSONNE_1]");
  EXPECT_EQ(second["table"][0]["values"], Json::array({"Paul Vernadet"}));
  EXPECT_EQ(commands.state().last_export_table.lock()->value().entries.size(), 1u);
  EXPECT_NE(read_file(output).find("[PERSONNE_1]"), std::string::npos);
  // This name is not among the ids sent, so it stays in clear in the file that replaced the first
  // output.
  EXPECT_NE(read_file(output).find("Inès Garrigou"), std::string::npos);

  // Nothing ticked: a copy cleaned of its metadata, and no table left to save.
  const Json untouched =
      answer_of(commands.call("exporter", export_call(Json::array(), "pseudonymiser", output)));
  EXPECT_EQ(untouched["table"], Json::array());
  EXPECT_EQ(commands.call("enregistrer_table", {{"destination", folder.path() / "t.csv"}}),
            Reply::error("Aucune table de correspondance à enregistrer."));

  // Puts a table back first. The untouched export above had already cleared it, so without this
  // line the final check would pass even if masking left an old table in place.
  answer_of(commands.call("exporter", export_call(treated.ids, "pseudonymiser", output)));
  answer_of(commands.call("exporter", export_call(treated.ids, "masquer", output)));
  EXPECT_FALSE(commands.state().last_export_table.lock()->has_value());
}

TEST(SingleExport, IdsThatMatchNothingAndFailedWritesKeepTheTableBefore) {
  TempFolder folder;
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, app_fixture("note.txt")), 1u);
  commands.state().last_export_table.lock()->emplace(Table{.document = "avant", .entries = {}});
  // None of these ids names a detection, so the call is refused before any file is created.
  const Reply stale = commands.call(
      "exporter",
      export_call(Json::array({"p9-9", "x"}), "pseudonymiser", folder.path() / "a.txt"));
  EXPECT_FALSE(stale.ok);
  EXPECT_TRUE(stale.text.starts_with("Export impossible : les données cochées")) << stale.text;
  EXPECT_FALSE(fs::exists(folder.path() / "a.txt"));

  // The id is good this time but the parent folder does not exist; the export does not create it,
  // and the failed write must not replace the table.
  const Reply unwritable = commands.call(
      "exporter",
      export_call(Json::array({"b1-1"}), "pseudonymiser", folder.path() / "absent/a.txt"));
  EXPECT_TRUE(unwritable.text.starts_with("Écriture impossible : ")) << unwritable.text;
  EXPECT_EQ(commands.state().last_export_table.lock()->value().document, "avant");

  // One known id is enough: the repeat and the unknown one are passed over without an error.
  const Reply duplicate_ids =
      commands.call("exporter", export_call(Json::array({"b1-1", "b1-1", "inconnu"}),
                                            "pseudonymiser", folder.path() / "b.txt"));
  ASSERT_TRUE(duplicate_ids.ok) << duplicate_ids.text;
  EXPECT_EQ(read_file(folder.path() / "b.txt").find("Dubreuil"), std::string::npos);
}

TEST(SingleExport, AManualSelectionIsExportedLikeAFoundValue) {
  TempFolder folder;
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, app_fixture("note.txt")), 1u);
  const Json selected =
      answer_of(commands.call("selection_texte", {{"bloc", 0}, {"debut", 2}, {"fin", 13}}));
  ASSERT_EQ(selected[1], Json::array({"m1"}));
  const fs::path output = folder.path() / "note-pseudonymise.txt";
  const Json result = answer_of(
      commands.call("exporter", export_call(Json::array({"m1"}), "pseudonymiser", output)));
  ASSERT_EQ(result["table"].size(), 1u);
  EXPECT_EQ(result["table"][0]["pseudonym"], "[TEXTE_1]");
  EXPECT_EQ(result["table"][0]["values"], Json::array({"Rendez-vous"}));
  EXPECT_EQ(read_file(output).find("Rendez-vous"), std::string::npos);
  // Dubreuil is detected in this note but its id was not sent, so the name must survive.
  EXPECT_NE(read_file(output).find("Dubreuil"), std::string::npos);
}

}  // namespace
}  // namespace zephane::app::testing
