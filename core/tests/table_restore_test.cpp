/*
 * Checks that labels in a text are replaced by the values they stand for. restore_text takes the
 * text and the table's entries and gives the new text with a report on the labels replaced,
 * unknown or of several spellings; LabelFinder does the work in two steps, build then restore, and
 * can attach places. Many texts run against one shared table, and the later tests cover how
 * pseudonyms are read, which value is chosen, how reports merge and when a table is refused.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "restore_test_support.h"
#include "zephane/table/restore.h"

namespace zephane::table {
namespace {

using Strings = std::vector<std::string>;

// The entries are chosen to collide or fail: P and P1 can both start [P12], NUMERO_0 catches
// numbers that are read as 0, AJOUT_1 has no value, and [_7] has no prefix, so no label reaches
// it. Of several values the longest is put back, here "Jean Dupont" and "Lyon 3e".
const std::vector<Correspondence> sample_entries{
    {"[PERSONNE_1]", "Nom de personne", {"Jean Dupont", "M. Dupont"}},
    {"[LIEU_2]", "Code postal et ville", {"Lyon", "Lyon 3e"}},
    {"[P_3]", "Ajout", {"trois"}},
    {"[P1_2]", "Ajout", {"un-deux"}},
    {"[NUMERO_0]", "Numéro ou référence", {"zéro"}},
    {"[AJOUT_1]", "Ajout", {}},
    {"[_7]", "Ajout", {"sept"}},
};

// `replaced` counts places, not distinct labels. `unknown` lists labels with a known prefix but no
// entry for their number, once for each spelling and in order of appearance.
struct RestoreCase {
  std::string text;
  std::string restored;
  std::uint64_t replaced;
  Strings unknown;

  friend void PrintTo(const RestoreCase& c, std::ostream* out) { *out << c.text; }
};

class TableRestore : public testing::TestWithParam<RestoreCase> {};

TEST_P(TableRestore, PutsTheValuesBack) {
  const auto restored = restore_text(GetParam().text, sample_entries);
  ASSERT_TRUE(restored.has_value()) << restored.error();
  EXPECT_EQ(restored->text, GetParam().restored);
  EXPECT_EQ(restored->report.replaced, GetParam().replaced);
  EXPECT_EQ(restored->report.unknown, GetParam().unknown);
  EXPECT_EQ(restored->report.undrawn, Strings{});
}

// In brackets, case, accents and inner white space do not matter, and the separator may be
// missing, as in [LIEU2]. A bare label must stand as a whole word, so PERSONNE_12b is left alone
// and is not unknown either. [P12] splits into P1 and 2, giving "un-deux", where P would have
// looked for number 12. A label whose entry has no values is replaced by nothing and still
// counted, which leaves two spaces after "avant".
INSTANTIATE_TEST_SUITE_P(
    Cases, TableRestore,
    testing::Values(
        RestoreCase{"Aucun libellé ici.", "Aucun libellé ici.", 0, {}},
        RestoreCase{"[PERSONNE_1] et [personne_1], [Personne-1].",
                    "Jean Dupont et Jean Dupont, Jean Dupont.",
                    3,
                    {}},
        RestoreCase{"[ Lieu-2 ] [LIEU 2] [LIEU2] [\u00A0lieu_2\t] LIEU_2 lieu-2",
                    "Lyon 3e Lyon 3e Lyon 3e Lyon 3e Lyon 3e Lyon 3e",
                    6,
                    {}},
        RestoreCase{
            "[PÉRSONNE_1] [pérsônne_1] Pèrsonne_1", "Jean Dupont Jean Dupont Jean Dupont", 3, {}},
        // Ordinary words and numbers stay: a bare label needs "_" or "-".
        RestoreCase{"la personne 2, personne 1, PERSONNE1, lieu 2, 7 et [7] et _7.",
                    "la personne 2, personne 1, PERSONNE1, lieu 2, 7 et [7] et _7.",
                    0,
                    {}},
        RestoreCase{
            "XPERSONNE_1 PERSONNE_1A PERSONNE_12b", "XPERSONNE_1 PERSONNE_1A PERSONNE_12b", 0, {}},
        RestoreCase{"[PERSONNE_12], [PERSONNE_12] puis PERSONNE_12 et [PERSONNE_1]",
                    "[PERSONNE_12], [PERSONNE_12] puis PERSONNE_12 et Jean Dupont",
                    1,
                    {"[PERSONNE_12]", "PERSONNE_12"}},
        // The longer prefix P1 is tried before P.
        RestoreCase{"[P12] P1_2 P_3 [P3]", "un-deux un-deux trois trois", 4, {}},
        // Digits of another script, or a number too large, are looked up as 0.
        RestoreCase{"[NUMERO_\u0663] NUMERO_4294967296 [NUMERO_4294967295]",
                    "zéro zéro [NUMERO_4294967295]",
                    2,
                    {"[NUMERO_4294967295]"}},
        RestoreCase{"avant [AJOUT_1] après", "avant  après", 1, {}}));

std::string restored_with(const std::vector<Correspondence>& entries, std::string_view text) {
  const auto restored = restore_text(text, entries);
  // gtest's ASSERT macros return without a value, so they cannot be used in a function that
  // returns a string; the error text is returned instead and shows in the caller's comparison.
  EXPECT_TRUE(restored.has_value());
  return restored.has_value() ? restored->text : restored.error();
}

TEST(TableRestoreLabels, UnreadablePseudonymsAreSkipped) {
  // In turn: a letter for the number, a space after it, no number, a sign alone, a negative
  // number, one past 32 bits, and no prefix. The number past 32 bits is skipped here, although in
  // a text it is looked up as 0. With no readable entry no prefix is known, so [PERSONNE_1] is not
  // even reported as unknown.
  const std::vector<Correspondence> unreadable{
      {"[PERSONNE_A]", "", {"a"}},  {"[PERSONNE_1 ]", "", {"b"}},
      {"PERSONNE", "", {"c"}},      {"[PERSONNE_+]", "", {"d"}},
      {"[PERSONNE_-1]", "", {"e"}}, {"[PERSONNE_4294967296]", "", {"f"}},
      {"[_7]", "", {"g"}}};
  const auto restored = restore_text("[PERSONNE_1] 7 [7]", unreadable);
  ASSERT_TRUE(restored.has_value());
  EXPECT_EQ(restored->text, "[PERSONNE_1] 7 [7]");
  EXPECT_EQ(restored->report, RestoreReport{});
}

// The number is read by value, so +01 and 01 both mean 1, and a prefix may itself hold an
// underscore, as in CARTE_BANCAIRE.
TEST(TableRestoreLabels, PseudonymsAreReadThroughBracketsAndSpaces) {
  EXPECT_EQ(restored_with({{"[[PERSONNE_1]]", "", {"a"}}}, "[PERSONNE_1]"), "a");
  EXPECT_EQ(restored_with({{" \u00A0[PERSONNE_+01] ", "", {"b"}}}, "[PERSONNE_1]"), "b");
  EXPECT_EQ(restored_with({{"[CARTE_BANCAIRE_3]", "", {"c"}}}, "[carte_bancaire 3]"), "c");
  // The later entry of one key wins.
  EXPECT_EQ(
      restored_with({{"[PERSONNE_1]", "", {"d"}}, {"[personne_01]", "", {"e"}}}, "[PERSONNE_1]"),
      "e");
  // Special characters of a prefix stand for themselves.
  EXPECT_EQ(restored_with({{"[A.B+_1]", "", {"f"}}}, "[A.B+_1] [AXB+_1]"), "f [AXB+_1]");
}

// Accents are ignored in the text, as [PÉRSONNE_1] shows above, but not in the table, so this
// label is recognised by its prefix and then finds no value.
TEST(TableRestoreLabels, AccentedTablePrefixIsNeverFound) {
  const auto restored = restore_text("[SOCIÉTÉ_1]", {{"[SOCIÉTÉ_1]", "", {"ACME"}}});
  ASSERT_TRUE(restored.has_value());
  EXPECT_EQ(restored->text, "[SOCIÉTÉ_1]");
  EXPECT_EQ(restored->report.unknown, Strings{"[SOCIÉTÉ_1]"});
}

// "éèà" takes 6 bytes but counts as 3 characters, so "abcd" wins; at four characters each, the
// later one wins.
TEST(TableRestoreLabels, LongestValueCountsCharactersAndPrefersTheLast) {
  EXPECT_EQ(longest_value({"abc", "xyz"}), "xyz");
  EXPECT_EQ(longest_value({"abcd", "éèà"}), "abcd");
  EXPECT_EQ(longest_value({"éèàù", "abcd"}), "abcd");
  EXPECT_EQ(longest_value({}), "");
}

// A label of several spellings is restored as its longest everywhere, and named so, with
// the places the caller gives; spellings apart only by white space are one.
TEST(TableRestoreLabels, ALabelOfSeveralSpellingsIsNamedWithItsPlaces) {
  // The spellings of [LIEU_1] differ by a line break alone, so it is restored as the longer one,
  // break included, but is not listed as merged.
  const std::vector<Correspondence> entries{
      {"[PERSONNE_1]", "Nom de personne", {"Claire Fontaine", "Fontaine"}},
      {"[LIEU_1]", "Code postal et ville", {"69003 Lyon", "69003\n Lyon"}},
      {"[PERSONNE_2]", "Nom de personne", {"Paul Roux"}}};
  const std::string text =
      "[PERSONNE_1] écrit.\nmon fils Lucas [PERSONNE_1], [PERSONNE_2] de [LIEU_1].";
  const auto finder = LabelFinder::build(entries);
  ASSERT_TRUE(finder.has_value()) << finder.error();
  const auto restored = finder->restore(text, [&](std::size_t offset) {
    return RestorePlace{.line = offset < text.find('\n') ? 1u : 2u};
  });
  ASSERT_TRUE(restored.has_value()) << restored.error();
  EXPECT_EQ(restored->text,
            "Claire Fontaine écrit.\nmon fils Lucas Claire Fontaine, Paul Roux de 69003\n Lyon.");
  const MergedLabel expected{.label = "[PERSONNE_1]",
                             .value = "Claire Fontaine",
                             .values = {"Claire Fontaine", "Fontaine"},
                             .places = {{.line = 1}, {.line = 2}}};
  EXPECT_EQ(restored->report.merged, std::vector<MergedLabel>{expected});

  // Without places, as for a pasted text; reports merged keep each place once.
  const auto pasted = restore_text("[PERSONNE_1] et [PERSONNE_1]", entries);
  ASSERT_TRUE(pasted.has_value());
  MergedLabel unplaced = expected;
  unplaced.places.clear();
  EXPECT_EQ(pasted->report.merged, std::vector<MergedLabel>{unplaced});
  RestoreReport both = pasted->report;
  merge_restore_report(both, restored->report);
  merge_restore_report(both, restored->report);
  EXPECT_EQ(both.merged, std::vector<MergedLabel>{expected});
  // Counts are simply added, 2 + 4 + 4 = 10, even when the same report is merged twice.
  EXPECT_EQ(both.replaced, 2u + 2 * 4u);
}

TEST(TableRestoreLabels, TooManyPrefixesEndInAnErrorNotACrash) {
  std::vector<Correspondence> entries;
  for (int i = 0; i < 5000; ++i) {
    entries.push_back({"[PREFIXE" + std::to_string(i) + "_1]", "", {"v"}});
  }
  // The label sought has an entry, so it is the 5000 distinct prefixes in the table that make the
  // call fail.
  const auto restored = restore_text("[PREFIXE7_1]", entries);
  ASSERT_FALSE(restored.has_value());
  EXPECT_EQ(restored.error(),
            "Restauration impossible : la table contient trop de libellés différents.");
}

}  // namespace
}  // namespace zephane::table
