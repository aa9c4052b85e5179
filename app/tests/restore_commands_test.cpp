// A pseudonymised export, its table saved and opened again, and the file restored from it
// through the dispatcher, compared with the source by independent readers.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "produced_files.h"

namespace zephane::app::testing {
namespace {

namespace fs = std::filesystem;

// Each test drives the program through CommandHarness by command name, with JSON arguments and
// whole replies. The restoring commands are not given a table: they use the one that ouvrir_table
// or utiliser_table_document put in place earlier on the same harness, so that call must come
// first. pseudonymise makes an export and its saved table, restore asks for the file back, and
// document_text reduces both sides to comparable text. Later tests use small hand-written letters
// to fix the exact reports, refusals and bytes written.
constexpr const char* password = "huit caractères";
// Replies are compared whole, so this text and the next must match the program's wording to the
// letter.
constexpr const char* no_table = "Ouvrez d'abord une table de correspondance.";
constexpr const char* keeps_source =
    "Choisissez un autre nom : le fichier d'origine n'est jamais écrasé.";

std::string without_white_space(std::string text) {
  // The lambda takes an unsigned char because std::isspace is undefined for negative values, which
  // the bytes of accented UTF-8 letters would give where char is signed.
  std::erase_if(text, [](unsigned char c) { return std::isspace(c); });
  return text;
}

// What a reader finds of a document's text, for comparing a source and its restored copy.
std::string document_text(Reader reader, const fs::path& file) {
  switch (reader) {
    case Reader::pdf_text:
      // Spacing in pdftotext's output follows the page layout, so only the characters and their
      // order are compared for a PDF.
      return without_white_space(pdf::testing::pdftotext_of(read_file(file)));
    case Reader::package:
      return package_texts(file);
    default:
      // Text files are compared byte for byte, line ends included.
      return read_file(file);
  }
}

Json ticked_ids(const Json& opened) {
  Json ids = Json::array();
  for (const Json& detection : opened["analysis"]["detections"]) {
    // Detections that arrive disabled are left out, so the export treats what the analysis ticks
    // by default.
    if (detection["enabled"].get<bool>()) ids.push_back(detection["id"]);
  }
  return ids;
}

struct Exported {
  fs::path output;
  Json table;  // the export's correspondences
};

// Exports `source` pseudonymised into `folder` and saves its table encrypted beside it.
Exported pseudonymise(CommandHarness& commands, const fs::path& source, const fs::path& folder) {
  // exporter receives no document id and works on the active document, so this opening has to
  // precede it.
  const Json opened = answer_of(commands.call("ouvrir_document", {{"path", source}}));
  // The extension comes from the answer and not from the source's name, since the program decides
  // the output format.
  const std::string ext = opened["out_ext"].get<std::string>();
  const fs::path output = folder / (source.stem().string() + "-pseudonymise." + ext);
  const Json result = answer_of(commands.call(
      "exporter",
      {{"ids", ticked_ids(opened)}, {"mode", "pseudonymiser"}, {"destination", output}}));
  // For note.txt the pair is note-pseudonymise.txt and note-pseudonymise-table.zptable; a test
  // below spells out that second name by hand.
  const fs::path table = folder / (source.stem().string() + "-pseudonymise-table.zptable");
  // No table is passed, so this saves the one left by the export just above and must follow it.
  EXPECT_EQ(commands.call("enregistrer_table", {{"destination", table}, {"motDePasse", password}}),
            Reply::answer("null"));
  return {output, result["table"]};
}

// Hands back the raw Reply, so that callers can compare a refusal as easily as read a report.
Reply restore(CommandHarness& commands, const fs::path& source, const fs::path& destination) {
  return commands.call("restaurer_fichier", {{"source", source}, {"destination", destination}});
}

TEST(RestoreFile, GivesBackEveryValueOfAPseudonymisedExport) {
  struct Case {
    const char* fixture;
    const char* as;  // the name the source is given
    Reader reader;
  };
  // The same Word bytes run twice, once named .docx and once .docm, so the second row differs by
  // its extension alone.
  const std::vector<Case> cases = {
      {"trois-pages.pdf", "trois-pages.pdf", Reader::pdf_text},
      {"convocation.docx", "convocation.docx", Reader::package},
      {"convocation.docx", "convocation.docm", Reader::package},
      {"salaries.xlsx", "salaries.xlsx", Reader::package},
      {"note.txt", "note.txt", Reader::text},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.as);
    // Folder and harness are new for each case: no open table or earlier output can help the next
    // one.
    TempFolder folder;
    const fs::path source = folder.write(test.as, read_file(app_fixture(test.fixture)));
    CommandHarness commands;
    const Exported exported = pseudonymise(commands, source, folder.path());
    // An empty table would let the count checks below pass with nothing replaced.
    ASSERT_FALSE(exported.table.empty());
    // Proves that the export changed the text; otherwise the final equality could come from an
    // untouched copy.
    EXPECT_NE(document_text(test.reader, exported.output), document_text(test.reader, source));

    const Json found = answer_of(commands.call("chercher_table", {{"document", exported.output}}));
    // The answer serves as a path on the next call, so anything but a text ends the test here.
    ASSERT_TRUE(found.is_string());
    const Json info =
        answer_of(commands.call("ouvrir_table", {{"path", found}, {"motDePasse", password}}));
    EXPECT_EQ(info["document"], exported.output.filename().string());
    EXPECT_EQ(info["entries"], exported.table.size());

    const fs::path restored = folder.path() / ("restaure-" + std::string(test.as));
    const Json report = answer_of(restore(commands, exported.output, restored));
    // At least, not exactly: a label standing in several places counts once per place, while the
    // table holds it once.
    EXPECT_GE(report["replaced"].get<std::uint64_t>(), exported.table.size());
    EXPECT_EQ(report["unknown"], Json::array());
    EXPECT_EQ(report["undrawn"], Json::array());
    EXPECT_EQ(document_text(test.reader, restored), document_text(test.reader, source));

    // The table stays open for the next file.
    const fs::path again = folder.path() / ("encore-" + std::string(test.as));
    EXPECT_EQ(restore(commands, exported.output, again).ok, true);
  }
}

TEST(RestoreFile, RestoresPastedTextFromTheExportsTable) {
  TempFolder folder;
  CommandHarness commands;
  const Exported exported = pseudonymise(commands, app_fixture("note.txt"), folder.path());
  // Exporting does not stand in for opening: the saved table is opened before the text is
  // restored.
  answer_of(commands.call(
      "ouvrir_table",
      {{"path", folder.path() / "note-pseudonymise-table.zptable"}, {"motDePasse", password}}));
  std::string pasted = read_file(exported.output);
  // Keeps the first line only, as a user would paste an excerpt.
  pasted = pasted.substr(0, pasted.find('\n'));
  const Json restored = answer_of(commands.call("restaurer_texte", {{"texte", pasted}}));
  // The answer is a pair, the text and then its report. The line starts with a four-byte emoji, so
  // a label position counted in the wrong unit would show up here.
  EXPECT_EQ(restored[0], "📅 Rendez-vous avec Madame Martine Dubreuil le 4 avril 2025.");
  EXPECT_EQ(restored[1]["replaced"], 1);
}

TEST(RestoreFile, RefusesWithoutATableOverTheSourceAndWhatCannotBeRestored) {
  TempFolder folder;
  const fs::path text = folder.write("lettre.txt", "Bonjour [PERSONNE_1].\n");
  CommandHarness commands;
  // Source and destination are the same file here too, yet the missing table is what gets
  // reported.
  EXPECT_EQ(restore(commands, text, text), Reply::error(no_table));
  // Puts a table in place without a file; an entry is the label, its category and the list of its
  // values.
  answer_of(commands.call("utiliser_table_document",
                          {{"document", "lettre.txt"},
                           {"entries", Json::array({{"[PERSONNE_1]", "Nom de personne",
                                                     Json::array({"Léon Bastide"})}})}}));

  // Three of the four spellings differ from the source's own path as text, so comparing strings
  // would miss them and overwrite the source.
  for (const std::string& same : {text.string(), folder.path().string() + "//lettre.txt",
                                  folder.path().string() + "/./lettre.txt", text.string() + "/"}) {
    EXPECT_EQ(restore(commands, text, same), Reply::error(keeps_source)) << same;
  }
  EXPECT_EQ(read_file(text), "Bonjour [PERSONNE_1].\n");

  const fs::path out = folder.path() / "sortie";
  const Reply missing = restore(commands, folder.path() / "absent.docx", out);
  EXPECT_TRUE(missing.text.starts_with("Lecture impossible : ")) << missing.text;
  // The content is a bare "x", but the refusal names the formats instead of a reading failure.
  EXPECT_EQ(restore(commands, folder.write("ancien.doc", "x"), out),
            Reply::error("Formats restaurables : PDF, .docx, .xlsx, .pptx, .txt, .csv, .md."));
  EXPECT_EQ(restore(commands, folder.write("photo.png", "x"), out),
            Reply::error("Une image pseudonymisée ne peut pas être restaurée : les pixels "
                         "d'origine ont été effacés. Gardez l'image d'origine."));
  // The destination's folder does not exist and is not created for the caller.
  const Reply unwritable = restore(commands, text, folder.path() / "absent" / "x.txt");
  EXPECT_TRUE(unwritable.text.starts_with("Écriture impossible : ")) << unwritable.text;
  // The three refused calls above shared this destination; none may leave a file behind.
  EXPECT_FALSE(fs::exists(out));

  // The same table still serves after all these refusals.
  const Json report = answer_of(restore(commands, text, folder.path() / "lettre-restaure.txt"));
  EXPECT_EQ(report, Json::parse(R"({"replaced":1,"unknown":[],"undrawn":[],"merged":[]})"));
  EXPECT_EQ(read_file(folder.path() / "lettre-restaure.txt"), "Bonjour Léon Bastide.\n");
}

// A label with two values goes back as the first, "Claire Fontaine", wherever it stands. Both
// occurrences count, so replaced is 2, while merged holds a single entry with the two spellings
// and one place per occurrence, lines counted from 1.
TEST(RestoreFile, NamesALabelOfSeveralSpellingsWithThePlacesItWentBack) {
  TempFolder folder;
  const fs::path text =
      folder.write("lettre.txt", "[PERSONNE_1] écrit.\nmon fils Lucas [PERSONNE_1] lit.\n");
  CommandHarness commands;
  answer_of(
      commands.call("utiliser_table_document",
                    {{"document", "lettre.txt"},
                     {"entries", Json::array({{"[PERSONNE_1]", "Nom de personne",
                                               Json::array({"Claire Fontaine", "Fontaine"})}})}}));
  const Json report = answer_of(restore(commands, text, folder.path() / "lettre-restaure.txt"));
  EXPECT_EQ(report, Json::parse(R"({"replaced":2,"unknown":[],"undrawn":[],"merged":[
      {"label":"[PERSONNE_1]","value":"Claire Fontaine","values":["Claire Fontaine","Fontaine"],
       "places":[{"page":null,"line":1,"sheet":null,"cell":null,"part":null},
                 {"page":null,"line":2,"sheet":null,"cell":null,"part":null}]}]})"));
  EXPECT_EQ(read_file(folder.path() / "lettre-restaure.txt"),
            "Claire Fontaine écrit.\nmon fils Lucas Claire Fontaine lit.\n");
}

TEST(RestoreFile, NeedsTheEngineForEveryKindOfFile) {
  TempFolder folder;
  const fs::path text = folder.write("lettre.docx", "x");
  CommandHarness commands(Engine::missing);
  // A table, even without entries, is put in place first so that the reply concerns the engine and
  // not the missing table.
  answer_of(
      commands.call("utiliser_table_document", {{"document", "d"}, {"entries", Json::array()}}));
  const Reply refused = restore(commands, text, folder.path() / "sortie.docx");
  // The file is no real .docx, but the engine's absence is reported before its content matters.
  EXPECT_EQ(refused, Reply::error(pdf::engine_missing_message()));
}

}  // namespace
}  // namespace zephane::app::testing
