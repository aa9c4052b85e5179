// Exporting several open documents in one call through the dispatcher: the numbering
// across documents, the refused one, the common and the separate tables, the items.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "produced_files.h"

namespace zephane::app::testing {
namespace {

namespace fs = std::filesystem;

// The fixture opens three documents and exports them in one exporter_tous call, each with its own
// list of ids. Tests then read the answered items, one per choice and in the same order, the files
// in the output folder, and the state kept between calls: last_export_table and kept_export. That
// state makes the order of calls within a test matter, since a forced repeat goes on from the
// numbering before it. The final test opens no document and checks only how the arguments are
// read.
constexpr const char* password = "huit caractères";
// The refused item must carry exactly this message; the forced repeat reports the same finding
// after a different opening.
constexpr const char* blocked =
    "Non écrit : la vérification a trouvé des données encore présentes. « Rémi Castagnet » est "
    "encore présent dans le document produit.";

// A Word document whose person also stands in a part the writer leaves alone, so that its
// verification refuses it.
fs::path refused_docx(const TempFolder& folder) {
  // Works on a copy, so the shared fixture stays as it is and the document gets a name of its own.
  const fs::path source = folder.write("annexe.docx", read_file(app_fixture("convocation.docx")));
  folder.write("customXml/item1.xml", "<client>Rémi Castagnet</client>");
  // A .docx is a zip archive, so zip can add a member to it. The change of folder makes the
  // relative path the member's name, and "ok" is printed only if both commands succeeded.
  EXPECT_EQ(command_output("cd " + quoted(folder.path()) +
                           " && zip -q annexe.docx customXml/item1.xml && echo ok"),
            "ok\n");
  return source;
}

Json all_detection_ids(const Json& opened) {
  Json ids = Json::array();
  for (const Json& detection : opened["analysis"]["detections"]) {
    // Only enabled detections are taken; together they form the document's full choice.
    if (detection["enabled"].get<bool>()) ids.push_back(detection["id"]);
  }
  return ids;
}

// exporter_tous names documents by id, so the id has to travel with the detections chosen for it.
struct Opened {
  std::uint32_t id = 0;
  Json ids;
};

Opened open(CommandHarness& commands, const fs::path& path) {
  const Json opened = answer_of(commands.call("ouvrir_document", {{"path", path}}));
  return {opened["id"].get<std::uint32_t>(), all_detection_ids(opened)};
}

// The inner pairs start with a string, so the JSON library builds an object from these braces, not
// a list.
Json choice(const Opened& document) { return {{"id", document.id}, {"ids", document.ids}}; }

class SeveralExports : public ::testing::Test {
 protected:
  // Runs before each test, leaving all three documents open and the output folder empty, so the
  // first export of each gets a name without a number.
  void SetUp() override {
    note = open(commands, app_fixture("note.txt"));
    annexe = open(commands, refused_docx(sources));
    clients = open(commands, app_fixture("clients.csv"));
  }

  // Null tables ask for the common table kept in the state; an object with "separees" asks for one
  // file per document.
  Reply export_all(const Json& choices, const Json& tables, bool forcer = false,
                   const char* mode = "pseudonymiser") {
    return commands.call("exporter_tous", {{"choix", choices},
                                           {"mode", mode},
                                           {"dossier", out.path()},
                                           {"tables", tables},
                                           {"forcer", forcer}});
  }

  // Flattens the table to texts such as "[PERSONNE_1]=Martine Dubreuil", using the first value of
  // each entry. value() throws when no table is held, so a common export must have come before.
  std::vector<std::string> pseudonyms_of_last_export() {
    std::vector<std::string> pseudonyms;
    for (const Correspondence& entry : commands.state().last_export_table.lock()->value().entries) {
      pseudonyms.push_back(entry.pseudonym + "=" + entry.values.front());
    }
    return pseudonyms;
  }

  // Members are destroyed in reverse order, so both folders outlast the harness that works in
  // them.
  TempFolder sources;
  TempFolder out;
  CommandHarness commands;
  Opened note, annexe, clients;
};

// Labels are given only to documents that are really written. The first call refuses the annexe
// and numbers three persons; forcing it later adds its person as number 4 to that same table, with
// the earlier entries unchanged.
TEST_F(SeveralExports, ARefusedDocumentTakesNoLabelAndAForcedRepeatContinuesTheCommonTable) {
  const Json items =
      answer_of(export_all(Json::array({choice(note), choice(annexe), choice(clients)}), nullptr));
  // The items are indexed below, so a wrong count has to end the test.
  ASSERT_EQ(items.size(), 3u);
  const fs::path note_out = out.path() / "note-pseudonymise.txt";
  const fs::path clients_out = out.path() / "clients-pseudonymise.csv";
  // The whole object is compared, so a member added to or dropped from the items fails here. The
  // table is null because the correspondences went to the common one.
  EXPECT_EQ(items[0], Json({{"id", note.id},
                            {"name", "note.txt"},
                            {"path", note_out.string()},
                            {"ok", true},
                            {"message", "1 donnée(s) traitée(s), vérifié."},
                            {"table", nullptr},
                            {"bloque", false},
                            {"force", false}}));
  // A document blocked by its verification is an item of the answer, not an error of the call, and
  // the documents after it are still exported.
  EXPECT_EQ(items[1], Json({{"id", annexe.id},
                            {"name", "annexe.docx"},
                            {"path", nullptr},
                            {"ok", false},
                            {"message", blocked},
                            {"table", nullptr},
                            {"bloque", true},
                            {"force", false}}));
  // The six are two persons, two e-mail addresses and two telephone numbers, the values searched
  // for below.
  EXPECT_EQ(items[2]["message"], "6 donnée(s) traitée(s), vérifié.");
  // A refusal must not leave the unverified copy on disk.
  EXPECT_FALSE(fs::exists(out.path() / "annexe-pseudonymise.docx"));
  expect_none_readable(Reader::text, note_out, {"Martine Dubreuil"});
  expect_none_readable(Reader::text, clients_out,
                       {"Inès Garrigou", "Paul Vernadet", "ines.garrigou@example.com",
                        "06 39 98 77 40", "paul.vernadet@example.com", "06 39 98 05 19"});

  // The refused document's person took no number: the persons of the CSV follow Martine.
  EXPECT_EQ(commands.state().last_export_table.lock()->value().document, "Export de 2 document(s)");
  // Kept for comparison with the table after the forced repeat.
  const std::vector<std::string> first = pseudonyms_of_last_export();
  EXPECT_NE(std::ranges::find(first, "[PERSONNE_1]=Martine Dubreuil"), first.end());
  EXPECT_NE(std::ranges::find(first, "[PERSONNE_2]=Inès Garrigou"), first.end());
  EXPECT_NE(std::ranges::find(first, "[PERSONNE_3]=Paul Vernadet"), first.end());

  // A single export in between leaves its own table; the repeat does not merge it.
  answer_of(commands.call("activer_document", {{"id", note.id}}));
  // exporter works on the active document, hence the activation just before. Its table replaces
  // the last one in the state, so the repeat must find the common numbering elsewhere.
  answer_of(commands.call(
      "exporter",
      {{"ids", note.ids}, {"mode", "pseudonymiser"}, {"destination", out.path() / "seule.txt"}}));

  // Only the refused document is sent again, with forcer set to true.
  const Json forced = answer_of(export_all(Json::array({choice(annexe)}), nullptr, true));
  ASSERT_EQ(forced.size(), 1u);
  EXPECT_EQ(forced[0]["ok"], true);
  EXPECT_EQ(forced[0]["force"], true);
  EXPECT_EQ(forced[0]["path"], (out.path() / "annexe-pseudonymise.docx").string());
  // A forced export still tells what the verification found.
  EXPECT_EQ(forced[0]["message"],
            "Exporté malgré l'alerte de la vérification. « Rémi Castagnet » est encore présent "
            "dans le document produit.");
  // The title counts the documents of this call alone, although the entries also include those of
  // the first.
  EXPECT_EQ(commands.state().last_export_table.lock()->value().document, "Export de 1 document(s)");
  std::vector<std::string> repeated = pseudonyms_of_last_export();
  // The earlier entries must come first, in the same order and with the same labels, or files
  // already handed out would no longer match the table.
  EXPECT_EQ(std::vector<std::string>(repeated.begin(), repeated.begin() + first.size()), first);
  EXPECT_NE(std::ranges::find(repeated, "[PERSONNE_4]=Rémi Castagnet"), repeated.end());
  EXPECT_EQ(repeated.size(), first.size() + 3);  // person, telephone and e-mail of the docx
}

TEST_F(SeveralExports, SeparateTablesNumberEachDocumentFromOneBesideItsOutput) {
  // A CSV table needs no password; the encrypted format does, as a later test shows.
  const Json tables = {{"separees", true}, {"format", "csv"}, {"mot_de_passe", nullptr}};
  const Json items = answer_of(export_all(Json::array({choice(note), choice(clients)}), tables));
  ASSERT_EQ(items.size(), 2u);
  const fs::path note_table = out.path() / "note-pseudonymise-table.csv";
  EXPECT_EQ(items[0]["table"], note_table.string());
  EXPECT_EQ(items[0]["message"], "1 donnée(s) traitée(s), vérifié. Table : 1 correspondance(s).");
  EXPECT_EQ(items[1]["message"], "6 donnée(s) traitée(s), vérifié. Table : 6 correspondance(s).");
  // A row is the label, the category and the value, each quoted and separated by semicolons.
  EXPECT_NE(read_file(note_table).find("\"[PERSONNE_1]\";\"Nom de personne\";\"Martine Dubreuil\""),
            std::string::npos);
  const std::string clients_table = read_file(out.path() / "clients-pseudonymise-table.csv");
  // Inès Garrigou is number 1 here, where the common table of the test above made her number 2
  // after Martine.
  EXPECT_NE(clients_table.find("\"[PERSONNE_1]\";\"Nom de personne\";\"Inès Garrigou\""),
            std::string::npos);
  // Separate tables live in their files only; the common table of the state stays unset.
  EXPECT_FALSE(commands.state().last_export_table.lock()->has_value());

  // Encrypted tables open with the password of the call.
  const Json encrypted = {{"separees", true}, {"format", "CSV"}, {"mot_de_passe", password}};
  // The format says "CSV", yet with a password the table is expected as an encrypted .zptable.
  const Json again = answer_of(export_all(Json::array({choice(note)}), encrypted));
  // The first export already took the plain name, so this output gets " 2" and its table follows
  // the same name.
  const fs::path encrypted_table = out.path() / "note-pseudonymise 2-table.zptable";
  EXPECT_EQ(again[0]["table"], encrypted_table.string());
  const Json info = answer_of(
      commands.call("ouvrir_table", {{"path", encrypted_table}, {"motDePasse", password}}));
  // The table records the name of the output it belongs to, number included.
  EXPECT_EQ(info["document"], "note-pseudonymise 2.txt");
  EXPECT_EQ(info["entries"], 1);
}

// An output name is free only if its table's name is free too. The text takes the plain name. The
// CSV's own name is unused, but its table would collide, so it moves to 2. For the third, the
// plain name and 2 are taken and an older table holds 3, which leaves 4.
TEST_F(SeveralExports, DocumentsOfOneStemNeverShareATableFile) {
  const fs::path text = sources.write("rapport.txt", "Signé : Madame Claire Vasseur\n");
  const fs::path csv = sources.write("rapport.csv", "Nom;Ville\nMadame Julie Roche;Nantes\n");
  const fs::path elsewhere = sources.write("autre/rapport.txt", "Madame Anne Morel\n");
  // This file stands for a table from an earlier session; only the table name is occupied, not the
  // output's.
  out.write("rapport-pseudonymise 3-table.csv", "une table d'avant");
  const Json tables = {{"separees", true}, {"format", "csv"}};
  const Json items =
      answer_of(export_all(Json::array({choice(open(commands, text)), choice(open(commands, csv)),
                                        choice(open(commands, elsewhere))}),
                           tables));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]["path"], (out.path() / "rapport-pseudonymise.txt").string());
  EXPECT_EQ(items[1]["path"], (out.path() / "rapport-pseudonymise 2.csv").string());
  EXPECT_EQ(items[2]["path"], (out.path() / "rapport-pseudonymise 4.txt").string());
  // A set drops duplicates, so a size of 3 proves that the three paths differ.
  std::set<std::string> table_files;
  for (const Json& item : items) {
    // Reading a null as a text would throw, so the test ends here if a table was not written.
    ASSERT_TRUE(item["table"].is_string()) << item;
    table_files.insert(item["table"].get<std::string>());
  }
  EXPECT_EQ(table_files.size(), 3u);
  EXPECT_NE(read_file(out.path() / "rapport-pseudonymise-table.csv").find("Claire Vasseur"),
            std::string::npos);
  EXPECT_NE(read_file(out.path() / "rapport-pseudonymise 2-table.csv").find("Julie Roche"),
            std::string::npos);
  // The older table must come through untouched.
  EXPECT_EQ(read_file(out.path() / "rapport-pseudonymise 3-table.csv"), "une table d'avant");
}

TEST_F(SeveralExports, RefusesTheWholeCallForAFolderAPasswordOrAClosedDocument) {
  const Json choices = Json::array({choice(note)});
  const Json separate = {{"separees", true}, {"format", "zptable"}};
  const fs::path file = out.write("fichier", "x");
  // A missing path and a plain file are refused alike. The tables asked for here also lack their
  // password, so the folder is checked first.
  for (const fs::path& folder : {out.path() / "absent", file}) {
    EXPECT_EQ(commands.call("exporter_tous", {{"choix", choices},
                                              {"mode", "pseudonymiser"},
                                              {"dossier", folder},
                                              {"tables", separate}}),
              Reply::error("Le dossier de destination n'existe pas."));
  }
  const std::string missing = "Mot de passe des tables manquant (au moins 8 caractères).";
  // The minimum counts characters, not bytes: seven "é" make 14 bytes in UTF-8 and are still too
  // short, while the eight used below are enough.
  for (const Json& secret : {Json(nullptr), Json("septcar"), Json("ééééééé")}) {
    Json tables = separate;
    tables["mot_de_passe"] = secret;
    EXPECT_EQ(export_all(choices, tables), Reply::error(missing)) << secret;
  }
  Json accented = separate;
  accented["mot_de_passe"] = "éééééééé";
  EXPECT_TRUE(export_all(choices, accented).ok);
  EXPECT_TRUE(export_all(choices, separate, false, "masquer").ok);  // no table, no password

  // Plants a recognisable table, so that the check after the failed call can tell whether it was
  // replaced.
  commands.state().last_export_table.lock()->emplace(Table{.document = "avant", .entries = {}});
  // A copy taken now, to compare with the state after the failed call.
  const std::optional<KeptExport> kept = *commands.state().kept_export.lock();
  ASSERT_TRUE(kept.has_value());
  // The unknown id 99 comes last, so the two documents before it are exported before the call
  // fails.
  const Reply closed = export_all(
      Json::array({choice(note), choice(clients), {{"id", 99}, {"ids", Json::array()}}}), nullptr);
  EXPECT_EQ(closed, Reply::error("Document fermé."));
  // Files already written stay on disk although the call answers an error.
  EXPECT_TRUE(fs::exists(out.path() / "clients-pseudonymise.csv"));
  // The failed call must leave both the last table and the kept numbering as they were, or a later
  // export would continue from labels nobody received.
  EXPECT_EQ(commands.state().last_export_table.lock()->value().document, "avant");
  EXPECT_EQ(commands.state().kept_export.lock()->value().pseudonyms, kept->pseudonyms);
}

// One document may appear several times in a call. An unknown id spoils only its own item; an
// empty list is a valid choice that writes a copy with nothing treated, and the third item then
// takes the next free name, "note-masque 2.txt".
TEST_F(SeveralExports, AChoiceOfIdsThatMatchNothingIsThatDocumentsError) {
  const Json items =
      answer_of(export_all(Json::array({{{"id", note.id}, {"ids", Json::array({"p7-7"})}},
                                        {{"id", note.id}, {"ids", Json::array()}},
                                        choice(note)}),
                           nullptr, false, "masquer"));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]["ok"], false);
  EXPECT_TRUE(items[0]["message"].get<std::string>().starts_with("Export impossible : "));
  EXPECT_EQ(items[1]["message"], "0 donnée(s) traitée(s), vérifié.");
  EXPECT_EQ(items[1]["path"], (out.path() / "note-masque.txt").string());
  EXPECT_EQ(items[2]["path"], (out.path() / "note-masque 2.txt").string());
  // Masking replaces nothing by labels, so no common table appears.
  EXPECT_FALSE(commands.state().last_export_table.lock()->has_value());
  // No choices at all is an empty answer, not an error.
  EXPECT_EQ(answer_of(export_all(Json::array(), nullptr)), Json::array());
}

TEST(SeveralExportsArguments, ReadChoicesAndTableOptionsAsObjectsOrArrays) {
  // Builds the full message around the cause, so that each row below states only the part that
  // varies.
  const auto argument_error = [](const char* key, const std::string& cause) {
    return "Argument « " + std::string(key) + " » de la commande « exporter_tous » : " + cause +
           ".";
  };
  // The folder given below does not exist, so arguments that were read correctly end in this
  // refusal and no file is written. Document 4 is not open either, which shows that the folder is
  // checked before the ids.
  const std::string read_fine = "Le dossier de destination n'existe pas.";
  struct Case {
    const char* choix;
    const char* tables;
    std::string expected;
  };
  // A choice may be an object or the list [id, ids], and the table options an object or a list of
  // exactly three. Only the object may leave out the password; in a list it must stand as null.
  // Unknown members are ignored, elements are counted from 1 in messages, and 4294967296 is the
  // first id past 32 bits.
  const std::vector<Case> cases = {
      {R"([[4, ["p1-1", "m2"]]])", "null", read_fine},
      {R"([{"id": 4, "ids": [], "autre": 1}])", R"({"separees": true, "format": "csv"})",
       read_fine},
      {R"([])", R"([true, "csv", null])", read_fine},
      {R"([{"id": 4}])", "null",
       argument_error("choix", "élément 1 : membre « ids » : argument absent")},
      {R"([{"ids": []}])", "null",
       argument_error("choix", "élément 1 : membre « id » : argument absent")},
      {R"([{}])", "null", argument_error("choix", "élément 1 : membre « id » : argument absent")},
      {R"([[4]])", "null",
       argument_error("choix", "élément 1 : liste de 2 éléments attendue, reçu 1 éléments")},
      {R"([[-1, []]])", "null",
       argument_error("choix", "élément 1 : membre « id » : nombre négatif refusé")},
      {R"([[4294967296, []]])", "null",
       argument_error("choix",
                      "élément 1 : membre « id » : nombre hors limites (de 0 à 4294967295)")},
      {R"({"id": 4, "ids": []})", "null",
       argument_error("choix", "une liste attendue, reçu un objet")},
      {"null", "null", argument_error("choix", "valeur null refusée")},
      {R"([])", R"({})", argument_error("tables", "membre « separees » : argument absent")},
      {R"([])", R"({"separees": true})",
       argument_error("tables", "membre « format » : argument absent")},
      {R"([])", R"([true, "csv"])",
       argument_error("tables", "liste de 3 éléments attendue, reçu 2 éléments")},
      {R"([])", R"([true, "csv", null, 1])",
       argument_error("tables", "liste de 3 éléments attendue, reçu 4 éléments")},
      {R"([])", "true", argument_error("tables", "objet attendu, reçu un booléen")},
      {R"([])", R"({"separees": 1, "format": "csv"})",
       argument_error("tables", "membre « separees » : booléen attendu, reçu un nombre")},
  };
  // One harness serves all rows, since no call gets far enough to change its state.
  CommandHarness commands;
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.choix) + " " + test.tables);
    const Json arguments = {{"choix", Json::parse(test.choix)},
                            {"mode", "pseudonymiser"},
                            {"dossier", "/dossier/absent"},
                            {"tables", Json::parse(test.tables)}};
    EXPECT_EQ(commands.call("exporter_tous", arguments), Reply::error(test.expected));
  }
}

}  // namespace
}  // namespace zephane::app::testing
