// Saving the last export's table, opening table files, and the restore table's commands,
// through the dispatcher.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dispatch_harness.h"
#include "tables/table_candidate.h"

namespace zephane::app {
namespace {

using testing::Answer;
using testing::DispatchHarness;
using testing::TemporaryFolder;

// Saves a sample table, opens it again, restores text with it and closes it, all through
// dispatcher commands. Two separate slots of the state are involved: saving reads
// last_export_table, while opening or handing over a table fills restore_table, which restoring
// needs and closing empties. The checks cover both file formats, the refusals, and the rule that a
// failed opening leaves the table already open in place. The last tests cover how a table's path
// is derived from a document's and when it is offered.
constexpr const char* password = "sésame-très-long";
constexpr const char* not_a_table = "Ce fichier n'est pas une table de correspondance Zephane.";
constexpr const char* out_of_bounds = "Table de correspondance illisible (paramètres invalides).";
constexpr const char* wrong_password = "Mot de passe incorrect, ou fichier modifié.";
constexpr const char* no_table_open = "Ouvrez d'abord une table de correspondance.";
constexpr const char* nothing_to_save = "Aucune table de correspondance à enregistrer.";

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
  // string, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

Table sample_table() {
  return Table{.version = 1,
               .document = "bail-pseudonymise.pdf",
               .created = 1700000000,
               .entries = {{"[PERSONNE_1]", "Nom de personne", {"Odile Ferrand", "Mme FERRAND"}},
                           {"[LIEU_1]", "Code postal et ville", {"69003 Lyon"}}}};
}

Json answer_of(const Answer& answer) {
  EXPECT_TRUE(answer.reply.ok) << answer.reply.text;
  // On failure the reply holds a plain message, which Json::parse would throw on, so a null value
  // is returned after the recorded failure.
  return answer.reply.ok ? Json::parse(answer.reply.text) : Json();
}

class TableCommands : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so each starts with this table as if an
  // export had just run, and with no restore table open.
  void SetUp() override { harness.state().last_export_table.lock()->emplace(sample_table()); }

  // With no secret, motDePasse is sent as null, which is enough for a CSV destination but refused
  // for an encrypted one.
  Reply save(const std::filesystem::path& destination, const Json& secret = nullptr) {
    return harness.call("enregistrer_table", {{"destination", destination}, {"motDePasse", secret}})
        .reply;
  }
  Reply open(const std::filesystem::path& path, const std::string& secret = password) {
    return harness.call("ouvrir_table", {{"path", path}, {"motDePasse", secret}}).reply;
  }
  Reply restore_text(const std::string& text) {
    return harness.call("restaurer_texte", {{"texte", text}}).reply;
  }

  TemporaryFolder folder;
  DispatchHarness harness;
};

TEST_F(TableCommands, SavesEncryptedThenOpensAndRestoresWithIt) {
  const auto file = folder.path() / "bail-pseudonymise-table.zptable";
  ASSERT_EQ(save(file, password), Reply::answer("null"));
  const std::string bytes = file_bytes(file);
  ASSERT_GE(bytes.size(), 64u);
  // The length is given explicitly; the eighth byte is the format version, the one changed at
  // offset 7 further down.
  EXPECT_EQ(bytes.substr(0, 8), std::string("ZPTABLE\x01", 8));
  // Checks values and a pseudonym's stem alike, since the labels must not show in the file either.
  for (const char* value : {"Odile", "FERRAND", "Lyon", "PERSONNE"}) {
    EXPECT_EQ(bytes.find(value), std::string::npos) << value << " readable in the table file";
  }

  const Answer opened = harness.call("ouvrir_table", {{"path", file}, {"motDePasse", password}});
  EXPECT_EQ(
      opened.reply,
      Reply::answer(R"({"document":"bail-pseudonymise.pdf","created":1700000000,"entries":2})"));
  EXPECT_EQ(*harness.state().restore_table.lock(), sample_table());
  // [PERSONNE_1] and [LIEU_1] make the two replacements. [PERSONNE_4] has no entry, so it stays in
  // the text and is listed as unknown. [PERSONNE_1] stands for two values: the first is written,
  // and the choice is reported under merged.
  EXPECT_EQ(restore_text("Signé par [PERSONNE_1] à [LIEU_1], vu [PERSONNE_4]."),
            Reply::answer(R"(["Signé par Odile Ferrand à 69003 Lyon, vu [PERSONNE_4].",)"
                          R"({"replaced":2,"unknown":["[PERSONNE_4]"],"undrawn":[],"merged":[)"
                          R"({"label":"[PERSONNE_1]","value":"Odile Ferrand",)"
                          R"("values":["Odile Ferrand","Mme FERRAND"],"places":[]}]}])"));

  // Each save draws a new salt and nonce; the last export's table stays for another save.
  ASSERT_EQ(save(file, password), Reply::answer("null"));
  EXPECT_NE(file_bytes(file), bytes);
  EXPECT_EQ(*harness.state().last_export_table.lock(), sample_table());
}

TEST_F(TableCommands, SavesCsvByTheDestinationsEndInAnyLetterCase) {
  const auto upper = folder.path() / "table.CSV";
  ASSERT_EQ(save(upper), Reply::answer("null"));
  // The file opens with a UTF-8 byte order mark, separates fields with semicolons and joins
  // several values with " | ". The header is unquoted and the fields are quoted.
  EXPECT_EQ(file_bytes(upper),
            "\xEF\xBB\xBFpseudonyme;categorie;valeurs\n"
            "\"[PERSONNE_1]\";\"Nom de personne\";\"Odile Ferrand | Mme FERRAND\"\n"
            "\"[LIEU_1]\";\"Code postal et ville\";\"69003 Lyon\"\n");
  const auto with_password = folder.path() / "table.csv";
  ASSERT_EQ(save(with_password, password), Reply::answer("null"));
  // A password given with a CSV destination is ignored: the bytes match those saved without one.
  EXPECT_EQ(file_bytes(with_password), file_bytes(upper));
  // CSV is for saving only; it lacks the magic bytes that opening looks for.
  EXPECT_EQ(open(upper), Reply::error(not_a_table));

  // Only the end counts: a name ending in .csv.zptable is encrypted.
  const auto encrypted = folder.path() / "table.csv.zptable";
  EXPECT_EQ(save(encrypted), Reply::error("Mot de passe manquant."));
  EXPECT_FALSE(std::filesystem::exists(encrypted));
  ASSERT_EQ(save(encrypted, password), Reply::answer("null"));
  EXPECT_EQ(file_bytes(encrypted).substr(0, 7), "ZPTABLE");

  // A table with no entries is not the same as no table: it is saved, as a header alone.
  harness.state().last_export_table.lock()->emplace(Table{});
  ASSERT_EQ(save(upper), Reply::answer("null"));
  EXPECT_EQ(file_bytes(upper), "\xEF\xBB\xBFpseudonyme;categorie;valeurs\n");
}

TEST_F(TableCommands, RefusesToSaveWithoutATableOrAGoodPasswordOrAFolder) {
  const auto file = folder.path() / "t.zptable";
  struct Case {
    Json secret;
    std::string expected;  // empty: saved
  };
  // Null and the empty string are told apart: the first is a missing password, the second one that
  // is too short. The length counts characters, so seven é are refused although they take 14
  // bytes, and eight pass.
  const std::vector<Case> cases = {
      {nullptr, "Mot de passe manquant."},
      {"", "Le mot de passe doit contenir au moins 8 caractères."},
      {"ééééééé", "Le mot de passe doit contenir au moins 8 caractères."},  // 14 bytes
      {"éééééééé", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.secret.dump());
    // Removes what an earlier case may have saved, so that a file found after a refusal could only
    // come from this call.
    std::filesystem::remove(file);
    const Reply reply = save(file, test.secret);
    if (test.expected.empty()) {
      EXPECT_EQ(reply, Reply::answer("null"));
    } else {
      EXPECT_EQ(reply, Reply::error(test.expected));
      EXPECT_FALSE(std::filesystem::exists(file));
    }
  }
  // A CSV destination needs no password, so the missing folder is the only thing that can fail.
  const Reply unwritable = save(folder.path() / "absent" / "t.csv");
  EXPECT_FALSE(unwritable.ok);
  EXPECT_TRUE(unwritable.text.starts_with("Écriture impossible : ")) << unwritable.text;

  harness.state().last_export_table.lock()->reset();
  EXPECT_EQ(save(folder.path() / "t.csv"), Reply::error(nothing_to_save));
  // A good password changes nothing: without a table there is nothing to encrypt.
  EXPECT_EQ(save(file, password), Reply::error(nothing_to_save));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "t.csv"));
}

TEST_F(TableCommands, AFileChangedInAnyPartOrAWrongPasswordKeepsTheTableOpenBefore) {
  const auto good = folder.path() / "bon.zptable";
  ASSERT_EQ(save(good, password), Reply::answer("null"));
  ASSERT_TRUE(open(good).ok);
  const std::string bytes = file_bytes(good);

  struct Case {
    const char* change;
    std::size_t offset;
    char value;
    const char* expected;
  };
  const std::size_t tag = bytes.size() - 1;
  // Each case changes one byte of a good file. The numbers are little-endian, so 1 at offset 11,
  // the top byte of the memory cost, adds 16,777,216 KiB. Header values out of range are refused
  // with their own message, while a changed salt, nonce, encrypted part or tag shows up only when
  // decryption fails, exactly like a wrong password.
  const std::vector<Case> cases = {
      {"magic", 0, 'X', not_a_table},   {"format version", 7, 2, not_a_table},
      {"memory", 11, 1, out_of_bounds}, {"passes", 12, 21, out_of_bounds},
      {"lanes", 16, 17, out_of_bounds}, {"salt", 20, 0, wrong_password},
      {"nonce", 40, 0, wrong_password}, {"encrypted part", 48, 0, wrong_password},
      {"tag", tag, 0, wrong_password},
  };
  const auto changed = folder.path() / "change.zptable";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.change);
    std::string file = bytes;
    // Makes sure that the byte really changes. Salt, nonce and encrypted bytes vary from save to
    // save and may already equal the wanted value; a salt byte that is already 0 becomes 0 ^ 1 =
    // 1.
    file[test.offset] =
        file[test.offset] == test.value ? static_cast<char>(test.value ^ 1) : test.value;
    write_bytes(changed, file);
    EXPECT_EQ(open(changed), Reply::error(test.expected));
  }
  EXPECT_EQ(open(good, "un autre mot de passe"), Reply::error(wrong_password));
  // Opening has no minimum length: an empty password is simply a wrong one.
  EXPECT_EQ(open(good, ""), Reply::error(wrong_password));
  // One byte short of the smallest size a table file can have, so it is refused before any
  // decryption.
  write_bytes(changed, bytes.substr(0, 63));
  EXPECT_EQ(open(changed), Reply::error(not_a_table));
  const Reply missing = open(folder.path() / "absente.zptable");
  EXPECT_TRUE(missing.text.starts_with("Lecture impossible : ")) << missing.text;

  std::string tiny_memory = bytes;  // 8 KiB over 2 lanes passes the bounds, not Argon2
  // Overwrites offsets 8 to 19 with memory 8, passes 3 and lanes 2. Argon2 wants at least 8 KiB
  // for each lane, so 16 here. The explicit length 12 keeps the zero bytes, which would otherwise
  // end the literal.
  tiny_memory.replace(8, 12, std::string("\x08\0\0\0\x03\0\0\0\x02\0\0\0", 12));
  write_bytes(changed, tiny_memory);
  const Reply refused = open(changed);
  EXPECT_TRUE(refused.text.starts_with("Paramètres de chiffrement invalides : ")) << refused.text;

  // After all these failed openings, the table opened at the start is still the one in use.
  EXPECT_EQ(*harness.state().restore_table.lock(), sample_table());
}

TEST_F(TableCommands, LoadsATableHandedOverAndClosesIt) {
  // The table planted by SetUp is the last export's; restoring does not fall back on it.
  EXPECT_EQ(restore_text("[PERSONNE_1]"), Reply::error(no_table_open));
  const Json given = answer_of(harness.call_text(
      "utiliser_table_document",
      R"({"document": "note.txt", "entries": [["[PERSONNE_1]", "Nom de personne", ["Paul Roux"]],
          {"values": ["Lyon"], "category": "Ville", "pseudonym": "[LIEU_1]", "x": 1}]})"));
  EXPECT_EQ(given["document"], "note.txt");
  EXPECT_EQ(given["entries"], 2);
  // The arguments carry no date, so the command stamps the current time; five seconds allow for a
  // slow run.
  EXPECT_NEAR(given["created"].get<double>(), static_cast<double>(std::time(nullptr)), 5);
  EXPECT_EQ(restore_text("[PERSONNE_1] de [LIEU_1]"),
            Reply::answer(
                R"(["Paul Roux de Lyon",{"replaced":2,"unknown":[],"undrawn":[],"merged":[]}])"));

  // A two-element array has no values, so the whole table is refused and the one loaded before
  // stays.
  const Reply short_entry =
      harness
          .call_text("utiliser_table_document", R"({"document": "b", "entries": [["[X_1]", "X"]]})")
          .reply;
  EXPECT_FALSE(short_entry.ok);
  EXPECT_TRUE(short_entry.text.starts_with("Argument « entries »")) << short_entry.text;
  EXPECT_EQ(harness.state().restore_table.lock()->value().document, "note.txt");

  EXPECT_EQ(answer_of(harness.call_text("utiliser_table_document",
                                        R"({"document": "vide", "entries": []})"))["entries"],
            0);
  // An empty table counts as open, so this is an answer and not the error seen at the start. The
  // label is left as it is and, unlike [PERSONNE_4] in the first test, is not listed as unknown.
  EXPECT_EQ(
      restore_text("[PERSONNE_1]"),
      Reply::answer(R"(["[PERSONNE_1]",{"replaced":0,"unknown":[],"undrawn":[],"merged":[]}])"));

  EXPECT_EQ(harness.call_text("fermer_table", R"({"ignored": [1, 2]})").reply,
            Reply::answer("null"));
  // Closing with nothing open succeeds as well, so callers need not check first.
  EXPECT_EQ(harness.call("fermer_table").reply, Reply::answer("null"));
  EXPECT_EQ(restore_text("[PERSONNE_1]"), Reply::error(no_table_open));
}

TEST(TableCandidate, DropsTheLastExtensionOfTheFileNameOnly) {
  // Only a dot inside the last path component counts, and not one that starts it: .notes and ..
  // are kept whole, the dot in docs.d is ignored, and archive.tar.gz loses just .gz.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/docs/acte-pseudonymise.docx", "/docs/acte-pseudonymise-table.zptable"},
      {"/docs/rapport", "/docs/rapport-table.zptable"},
      {"/docs/archive.tar.gz", "/docs/archive.tar-table.zptable"},
      {"/docs/.notes", "/docs/.notes-table.zptable"},
      {"/docs.d/sans", "/docs.d/sans-table.zptable"},
      {"/docs/..", "/docs/..-table.zptable"},
      {"note.TXT", "note-table.zptable"},
  };
  for (const auto& [document, candidate] : cases) {
    EXPECT_EQ(table_candidate(document), candidate) << document;
  }
}

TEST(TableCandidate, IsAnsweredOnlyWhenAFileStandsThere) {
  TemporaryFolder folder;
  DispatchHarness harness;
  const auto ask = [&](const std::filesystem::path& document) {
    return harness.call("chercher_table", {{"document", document}});
  };
  const auto document = folder.path() / "acte-pseudonymise.docx";
  const auto candidate = folder.path() / "acte-pseudonymise-table.zptable";
  EXPECT_EQ(ask(document).reply, Reply::answer("null"));
  // A folder with the right name is not a table file, so it must not be offered.
  std::filesystem::create_directory(candidate);
  EXPECT_EQ(ask(document).reply, Reply::answer("null"));
  // The empty folder has to go before the link can be created under the same name.
  std::filesystem::remove(candidate);
  write_bytes(folder.path() / "ailleurs.zptable", "x");
  std::filesystem::create_symlink(folder.path() / "ailleurs.zptable", candidate);
  const Answer found = ask(document);
  // A link to a regular file is accepted, and the answer gives the link's path, not its target's.
  EXPECT_EQ(found.reply, Reply::answer(Json(candidate.string()).dump()));
  EXPECT_TRUE(found.before_return);
}

}  // namespace
}  // namespace zephane::app
