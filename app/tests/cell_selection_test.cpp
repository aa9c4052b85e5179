// Whole cells of a workbook and fields of a delimited file marked by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection_test_support.h"

namespace zephane::app::testing {
namespace {

Json cells(std::uint32_t sheet, std::vector<std::string> references, const char* category,
           Json rule = nullptr) {
  return {{"onglet", sheet}, {"cellules", references}, {"categorie", category}, {"regle", rule}};
}

std::vector<std::string> keys_of(const Pair& pair) {
  std::vector<std::string> keys;
  for (const std::string& id : pair.ids)
    keys.push_back(detection_with_id(pair.analysis, id)["key"]);
  return keys;
}

std::vector<std::string> manual_ids(const Json& analysis) {
  std::vector<std::string> ids;
  for (const Json& detection : analysis["detections"]) {
    if (detection["id"].get<std::string>().starts_with("m")) ids.push_back(detection["id"]);
  }
  return ids;
}

TEST(CellSelection, AWorkbookCellByItsOwnReference) {
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, app_fixture("salaries.xlsx")), 1u);
  const Pair pair = pair_of(commands.call("selection_cellules", cells(0, {"B3"}, "personne")));
  ASSERT_EQ(pair.ids, std::vector<std::string>{"m1"});
  EXPECT_EQ(detection_with_id(pair.analysis, "m1"),
            Json({{"id", "m1"},
                  {"page", 0},
                  {"char_start", 0},
                  {"char_end", 27},
                  {"text", "hugo.malbranche@example.com"},
                  {"category", "personne"},
                  {"category_label", "Nom de personne"},
                  {"reason", "Cellule B3 choisie à la main"},
                  {"key", "PERSONNE:hugomalbrancheexamplecom"},
                  {"rects", Json::array()},
                  {"enabled", true},
                  {"area", nullptr},
                  {"boxes", Json::array()},
                  {"ocr", false},
                  {"block", 6},
                  {"cell", "0!B3"},
                  {"general", nullptr}}));

  // The reference must be the cell's own.
  for (const char* other : {"b3", "$B$3", "B03", "B3 "}) {
    EXPECT_TRUE(
        pair_of(commands.call("selection_cellules", cells(0, {other}, "personne"))).ids.empty())
        << other;
  }
  // Chosen again, the cell's selection is replaced; chosen twice in one call, it is taken
  // twice.
  const Pair again = pair_of(commands.call("selection_cellules", cells(0, {"B3"}, "email")));
  EXPECT_EQ(manual_ids(again.analysis), std::vector<std::string>{"m2"});
  const Pair twice = pair_of(commands.call("selection_cellules", cells(0, {"B3", "B3"}, "email")));
  EXPECT_EQ(manual_ids(twice.analysis), (std::vector<std::string>{"m3", "m4"}));
  // A rule that does not recognise the text drops the earlier selection and adds none.
  const Pair unknown =
      pair_of(commands.call("selection_cellules", cells(0, {"B3"}, "email", "annee")));
  EXPECT_TRUE(unknown.ids.empty());
  EXPECT_TRUE(manual_ids(unknown.analysis).empty());

  // Sheets count from 0 in workbook order.
  const Pair phone = pair_of(commands.call("selection_cellules", cells(1, {"A2"}, "telephone")));
  EXPECT_EQ(keys_of(phone), std::vector<std::string>{"TELEPHONE:0639983011"});
  EXPECT_EQ(detection_with_id(phone.analysis, phone.ids.at(0))["cell"], "1!A2");
  EXPECT_EQ(commands.call("selection_cellules", cells(2, {"A2"}, "telephone")),
            Reply::error("Onglet introuvable"));

  const std::string copy = read_back(exported_copy(commands, {phone.ids.begin(), phone.ids.end()}));
  EXPECT_FALSE(copy.empty());
  EXPECT_EQ(copy.find("06 39 98 30 11"), std::string::npos);
}

TEST(CellSelection, FieldsOfADelimitedFile) {
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, app_fixture("clients.csv")), 1u);
  // Any sheet index names the file's one table, and a reference of either case its field.
  const Pair pair = pair_of(
      commands.call("selection_cellules", cells(4000000000u, {"B3", "b3", "C2", "Z9"}, "email")));
  ASSERT_EQ(pair.ids, (std::vector<std::string>{"m1", "m2", "m3"}));
  const Json field = detection_with_id(pair.analysis, "m1");
  EXPECT_EQ(field["text"], "paul.vernadet@example.com");
  EXPECT_EQ(field["char_start"], 14);
  EXPECT_EQ(field["char_end"], 39);
  EXPECT_EQ(field["block"], 2);
  EXPECT_EQ(field["cell"], nullptr);
  EXPECT_EQ(field["reason"], "Cellule B3 choisie à la main");
  EXPECT_EQ(detection_with_id(pair.analysis, "m2")["reason"], "Cellule b3 choisie à la main");

  // A field has no cell key: choosing it again, or a field beside a text selection over
  // two fields, removes nothing.
  const Pair across =
      pair_of(commands.call("selection_texte", {{"bloc", 1}, {"debut", 0}, {"fin", 39}}));
  EXPECT_EQ(detection_with_id(across.analysis, "m4")["text"],
            "Inès Garrigou;ines.garrigou@example.com");
  const Pair phones =
      pair_of(commands.call("selection_cellules", cells(0, {"C2", "A2", "B2"}, "telephone")));
  EXPECT_EQ(keys_of(phones),
            (std::vector<std::string>{"TELEPHONE:0639987740", "TELEPHONE:", "TELEPHONE:"}));
  EXPECT_EQ(manual_ids(phones.analysis),
            (std::vector<std::string>{"m1", "m2", "m3", "m4", "m5", "m6", "m7"}));
  EXPECT_EQ(detection_with_id(phones.analysis, "m4")["text"],
            "Inès Garrigou;ines.garrigou@example.com");

  const std::string copy = read_back(exported_copy(commands, {"m1", "m5", "m6"}));
  EXPECT_FALSE(copy.empty());
  for (const char* value : {"paul.vernadet@example.com", "06 39 98 77 40", "Inès Garrigou"}) {
    EXPECT_EQ(copy.find(value), std::string::npos) << value << " in " << copy;
  }
}

TEST(CellSelection, TelephoneKeysAndGeneralisationRules) {
  TempFolder folder;
  const auto file = folder.write("fiche.csv",
                                 "tel;naissance;nom;age\n"
                                 "6 12 34 56 78;02/06/1985;Jean Dupont;42\n"
                                 "+33 6 12 34 56 78;;\n"
                                 "+33 (0)6 12 34 56 78;;\n"
                                 "0033 6 12 34 56 78;;\n");
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, file), 1u);
  EXPECT_EQ(keys_of(pair_of(commands.call("selection_cellules",
                                          cells(0, {"A2", "A3", "A4", "A5"}, "telephone")))),
            std::vector<std::string>(4, "TELEPHONE:0612345678"));

  const Pair year =
      pair_of(commands.call("selection_cellules", cells(0, {"B2"}, "personne", "annee")));
  ASSERT_EQ(year.ids.size(), 1u);
  const Json date = detection_with_id(year.analysis, year.ids[0]);
  EXPECT_EQ(date["general"], "1985");
  EXPECT_EQ(date["category"], "date");
  EXPECT_EQ(date["category_label"], "Date");
  EXPECT_EQ(date["reason"], "Cellule B2 généralisée : « 1985 »");
  EXPECT_EQ(date["key"], "DATE:02061985");

  struct Rule {
    const char* rule;
    const char* reference;
    const char* category;  // none when the rule takes nothing
  };
  const Rule rules[] = {
      {"mois", "B2", "date"},      {"initiales", "C2", "personne"},
      {"tranche", "D2", "manuel"}, {"departement", "C2", ""},
      {"siecle", "B2", ""},        {"ANNEE", "B2", ""},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.rule);
    const Pair pair =
        pair_of(commands.call("selection_cellules", cells(0, {r.reference}, "iban", r.rule)));
    if (std::string(r.category).empty()) {
      EXPECT_TRUE(pair.ids.empty());
      continue;
    }
    ASSERT_EQ(pair.ids.size(), 1u);
    EXPECT_EQ(detection_with_id(pair.analysis, pair.ids[0])["category"], r.category);
  }
}

TEST(CellSelection, OnlyWorkbooksAndDelimitedFiles) {
  CommandHarness commands;
  for (const char* fixture : {"convocation.docx", "note.txt", "trois-pages.pdf"}) {
    SCOPED_TRACE(fixture);
    open_id(commands, app_fixture(fixture));
    EXPECT_EQ(commands.call("selection_cellules", cells(0, {"A1"}, "personne")),
              Reply::error("Choix de cellules réservé aux classeurs Excel et aux fichiers CSV."));
  }
  const Reply not_a_category = commands.call("selection_cellules", cells(0, {"A1"}, "Personne"));
  EXPECT_FALSE(not_a_category.ok);
  EXPECT_NE(not_a_category.text.find("categorie"), std::string::npos) << not_a_category.text;
}

}  // namespace
}  // namespace zephane::app::testing
