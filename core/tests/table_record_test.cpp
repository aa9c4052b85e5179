/*
 * Checks how a table record is made and how lists of correspondences are merged. new_table stamps
 * version 1 and the current time, in the whole seconds that seconds_since_epoch gives, and
 * merge_correspondences changes its target list in place.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "table/clock.h"
#include "zephane/table/table.h"

namespace zephane::table {
namespace {

using namespace std::chrono;

Correspondence entry(std::string pseudonym, std::string category, std::vector<std::string> values) {
  return {std::move(pseudonym), std::move(category), std::move(values)};
}

TEST(TableRecord, NewTableIsVersionOneStampedNow) {
  // The clock is read on both sides of the call, so the stamp can be checked without a fixed time.
  // The bounds are inclusive because the readings can fall in the same second.
  const auto before = seconds_since_epoch(system_clock::now());
  const Table table = new_table("rapport.pdf", {entry("[PERSONNE_1]", "Nom de personne", {"A"})});
  const auto after = seconds_since_epoch(system_clock::now());
  EXPECT_EQ(table.version, 1u);
  EXPECT_EQ(table.document, "rapport.pdf");
  EXPECT_GE(table.created, before);
  EXPECT_LE(table.created, after);
  ASSERT_EQ(table.entries.size(), 1u);
  EXPECT_TRUE(new_table("vide", {}).entries.empty());
}

// Fractions are dropped, so 0.999999 s gives 0, and a time before the epoch gives 0 instead of a
// negative count.
TEST(TableRecord, CreationTimeIsWholeSecondsAndZeroBefore1970) {
  const system_clock::time_point epoch{};
  EXPECT_EQ(seconds_since_epoch(epoch - microseconds(1500000)), 0u);
  EXPECT_EQ(seconds_since_epoch(epoch - hours(24 * 365)), 0u);
  EXPECT_EQ(seconds_since_epoch(epoch + microseconds(999999)), 0u);
  EXPECT_EQ(seconds_since_epoch(epoch + seconds(1)), 1u);
  EXPECT_EQ(seconds_since_epoch(epoch + seconds(1700000000) + milliseconds(999)), 1700000000u);
}

// Entries of one call are folded among themselves too: the third finds the first, skips "J.",
// appends "Jean Dupont" and loses its own category "Autre".
TEST(TableRecord, MergeIntoEmptyTargetFoldsRepeatedPseudonyms) {
  std::vector<Correspondence> target;
  merge_correspondences(target, {entry("[PERSONNE_1]", "Nom de personne", {"Jean", "J."}),
                                 entry("[LIEU_1]", "Code postal et ville", {"Lyon", "Lyon"}),
                                 entry("[PERSONNE_1]", "Autre", {"J.", "Jean Dupont"})});
  ASSERT_EQ(target.size(), 2u);
  EXPECT_EQ(target[0], entry("[PERSONNE_1]", "Nom de personne", {"Jean", "J.", "Jean Dupont"}));
  // An appended entry keeps its values exactly, repeats included.
  EXPECT_EQ(target[1], entry("[LIEU_1]", "Code postal et ville", {"Lyon", "Lyon"}));
}

// With "b" present, "a" is appended once, then "A" and "a " as values of their own, since values
// are compared exactly. So are pseudonyms: [personne_1] becomes a third entry.
TEST(TableRecord, MergeAddsOnlyMissingValuesAndKeepsCategory) {
  std::vector<Correspondence> target{entry("[PERSONNE_1]", "Nom de personne", {"b"}),
                                     entry("[SOCIETE_1]", "Société ou organisation", {"ACME"})};
  merge_correspondences(target, {entry("[PERSONNE_1]", "Ajout", {"a", "b", "a", "A", "a "}),
                                 entry("[personne_1]", "Nom de personne", {"x"})});
  ASSERT_EQ(target.size(), 3u);
  EXPECT_EQ(target[0], entry("[PERSONNE_1]", "Nom de personne", {"b", "a", "A", "a "}));
  EXPECT_EQ(target[1].values, std::vector<std::string>{"ACME"});
  EXPECT_EQ(target[2].pseudonym, "[personne_1]");
}

}  // namespace
}  // namespace zephane::table
