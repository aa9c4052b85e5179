/*
 * Checks the new names given to sheets, from the label of one sheet up to the renames of a whole
 * workbook and the titles in the document properties. sheet_rename applies the ranges to the name
 * and falls back on the label of sheet_label when the result cannot be used; sheet_renames does
 * this for several sheets and also keeps the new names apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "office/writing/sheet_names.h"

namespace zephane::office {
namespace {

using document::ExportMode;

std::vector<SheetInfo> sheets_named(const std::vector<std::string>& names) {
  std::vector<SheetInfo> sheets;
  for (const std::string& name : names)
    sheets.push_back(SheetInfo{.part = std::nullopt, .name = name, .hidden = false});
  return sheets;
}

TEST(SheetNames, LabelsAvoidEveryOtherName) {
  // Positions count from 0 and labels from 1. Names are compared without regard to case, as
  // spreadsheets do, so "onglet 3" already blocks "Onglet 3".
  EXPECT_EQ(sheet_label(2, sheets_named({"A", "B", "Dupont"})), "Onglet 3");
  EXPECT_EQ(sheet_label(2, sheets_named({"onglet 3", "B", "Dupont"})), "Onglet 3 bis");
  EXPECT_EQ(sheet_label(2, sheets_named({"ONGLET 3 BIS", "Onglet 3", "Dupont"})),
            "Onglet 3 bis bis");
  // The sheet's own name does not count; names already given do.
  EXPECT_EQ(sheet_label(0, sheets_named({"Onglet 1"})), "Onglet 1");
  const std::vector<std::string> taken = {"Onglet 2"};
  EXPECT_EQ(sheet_label(1, sheets_named({"A", "B"}), taken), "Onglet 2 bis");
  // Past 31 characters, the next free number.
  std::vector<std::string> names = {"x"};
  // Adds "Onglet 1" with zero to five " bis", 8 to 28 characters; a sixth would make 32. With "x"
  // that is seven sheets, and the number tried next is 8, not 2.
  for (std::string label = "Onglet 1"; label.size() <= 31; label += " bis") names.push_back(label);
  EXPECT_EQ(sheet_label(0, sheets_named(names)), "Onglet 8");
}

TEST(SheetNames, Renames) {
  struct Case {
    const char* what;
    std::vector<std::string> sheets;
    std::vector<RangeReplacement> ranges;
    ExportMode mode;
    std::string expected;
  };
  // Square brackets are removed because a sheet name cannot contain them. A result that is empty,
  // longer than 31 characters, equal to another sheet's name or holding a forbidden character
  // gives way to the label. With overlapping ranges the earlier one is dropped whole, so "Jean "
  // stays, unlike in paragraph runs, where the earlier range is applied.
  const std::vector<Case> cases = {
      {"masking ignores the ranges",
       {"A", "B", "2024-117 Dupont"},
       {{9, 15, "[PERSONNE_1]"}},
       ExportMode::masquer,
       "Onglet 3"},
      {"a surname after a file number",
       {"A", "B", "2024-117 Dupont"},
       {{9, 15, "[PERSONNE_1]"}},
       ExportMode::pseudonymiser,
       "2024-117 PERSONNE_1"},
      {"the whole name",
       {"Dupont"},
       {{0, 6, "[PERSONNE_1]"}},
       ExportMode::pseudonymiser,
       "PERSONNE_1"},
      {"too long",
       {"Dupont"},
       {{0, 6, "[UN_LIBELLE_BIEN_TROP_LONG_POUR_UN_ONGLET]"}},
       ExportMode::pseudonymiser,
       "Onglet 1"},
      {"a colon", {"Dupont"}, {{0, 6, "a:b"}}, ExportMode::pseudonymiser, "Onglet 1"},
      {"a slash", {"Dupont"}, {{0, 6, "a/b"}}, ExportMode::pseudonymiser, "Onglet 1"},
      {"a leading apostrophe", {"Dupont"}, {{0, 6, "'x"}}, ExportMode::pseudonymiser, "Onglet 1"},
      {"empty", {"Dupont"}, {{0, 6, " [] "}}, ExportMode::pseudonymiser, "Onglet 1"},
      {"another sheet's name in another case",
       {"Dupont", "personne_1"},
       {{0, 6, "[PERSONNE_1]"}},
       ExportMode::pseudonymiser,
       "Onglet 1"},
      {"overlapping ranges: the later start wins",
       {"Jean Dupont"},
       {{5, 11, "[P_2]"}, {0, 7, "[P_1]"}},
       ExportMode::pseudonymiser,
       "Jean P_2"},
      {"own brackets go too",
       {"[Dossier] Dupont"},
       {{10, 16, "X"}},
       ExportMode::pseudonymiser,
       "Dossier X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sheets = sheets_named(c.sheets);
    // The cases with three sheets rename the last one, the others the first.
    const std::size_t position = c.sheets.size() == 3 ? 2 : 0;
    const SheetRename rename = sheet_rename(position, c.ranges, sheets, c.mode);
    EXPECT_EQ(rename.old_name, c.sheets[position]);
    EXPECT_EQ(rename.new_name, c.expected);
  }
}

TEST(SheetNames, RenamesOfAWorkbookAreUniqueSortedAndOnce) {
  const auto sheets = sheets_named({"Zoé Martin", "Martin", "Onglet 2", "Dupont"});
  // Position 9 is past the four sheets and is ignored. The repeated range of "Martin" counts once.
  // "Onglet 2" has no ranges and keeps its name, which stays reserved.
  const std::unordered_map<std::size_t, std::vector<RangeReplacement>> ranges = {
      {0, {{0, 10, "[PERSONNE_1]"}}},
      {1, {{0, 6, "[PERSONNE_1]"}, {0, 6, "[PERSONNE_1]"}}},
      {3, {{0, 6, "[PERSONNE_2]"}}},
      {9, {{0, 1, "X"}}},
  };
  // The second sheet would take the first one's new name, and its label is another
  // sheet's name: it gets the label with " bis".
  EXPECT_EQ(
      sheet_renames(sheets, ranges, ExportMode::pseudonymiser),
      (std::vector<SheetRename>{
          {"Dupont", "PERSONNE_2"}, {"Martin", "Onglet 2 bis"}, {"Zoé Martin", "PERSONNE_1"}}));
  // Masking also leaves out the sheet without ranges. The result is sorted by old name, not by
  // position.
  EXPECT_EQ(sheet_renames(sheets, ranges, ExportMode::masquer),
            (std::vector<SheetRename>{
                {"Dupont", "Onglet 4"}, {"Martin", "Onglet 2 bis"}, {"Zoé Martin", "Onglet 1"}}));
}

TEST(SheetNames, DocumentPropertyTitles) {
  // A title matches whether its ampersand is escaped or bare, and the new one is written escaped.
  // The whole title has to match, so "Dupont2" stays.
  const std::string app =
      "<vt:lpstr>R&amp;D</vt:lpstr><vt:lpstr>R&D</vt:lpstr><vt:lpstr>Dupont</vt:lpstr>"
      "<vt:lpstr>Dupont2</vt:lpstr>";
  EXPECT_EQ(
      rename_sheet_titles(app, std::vector<SheetRename>{{"R&D", "Onglet <1>"}, {"Dupont", "P_1"}}),
      "<vt:lpstr>Onglet &lt;1&gt;</vt:lpstr><vt:lpstr>Onglet &lt;1&gt;</vt:lpstr>"
      "<vt:lpstr>P_1</vt:lpstr><vt:lpstr>Dupont2</vt:lpstr>");
}

}  // namespace
}  // namespace zephane::office
