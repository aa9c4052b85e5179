/*
 * Checks a set of terms that are searched for in a text together. Terms are numbered from 0 in the
 * order they are added, and a hit gives that number with the start and end of the place in bytes,
 * end excluded. Fixed cases cover what counts as a whole word, a generated set covers searches
 * between additions, and the last test covers terms that can overlap themselves.
 */
#include "zephane/text/term_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zephane::text {
namespace {

struct SetCase {
  const char* name;
  std::vector<std::string> terms;
  std::string text;
  std::vector<TermHit> hits;
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class TermSetSearch : public testing::TestWithParam<SetCase> {};

TEST_P(TermSetSearch, FindsEachTermWhereItStandsWhole) {
  const SetCase& c = GetParam();
  TermSet set;
  for (const std::string& term : c.terms) set.add(term);
  EXPECT_EQ(set.find_all(c.text), c.hits);
}

// A hit needs the text's edge or a character that is no letter or digit on both sides, even where
// the term itself ends in a sign: "sarl." is refused in "sarl.x", and "-12" in "a-12" but not in
// "--12". Offsets are bytes, so the two é move "lea" to 8. Hits are ordered by start, then end,
// then term number; overlapping ones are kept, and case must match.
INSTANTIATE_TEST_SUITE_P(
    Cases, TermSetSearch,
    testing::Values(SetCase{"WholeWordsOnly",
                            {"jean", "dupont"},
                            "jean jeanne dupont xdupont dupont2 (jean)",
                            {{0, 0, 4}, {1, 12, 18}, {0, 36, 40}}},
                    SetCase{"LettersOutsideAsciiAreWordCharacters",
                            {"lea", "muller"},
                            "éleaé lea müller mullerß muller",
                            {{0, 8, 11}, {1, 29, 35}}},
                    SetCase{"OverlappingPlacesAndTermsSharingAStart",
                            {"ab ab", "ab", "ab ab ab"},
                            "ab ab ab",
                            {{1, 0, 2}, {0, 0, 5}, {2, 0, 8}, {1, 3, 5}, {0, 3, 8}, {1, 6, 8}}},
                    SetCase{"TermsWithOtherCharactersAtEitherEnd",
                            {"(44)", "sarl.", "-12"},
                            "né à Nantes (44), la sarl.x et sarl. puis a-12 et --12",
                            {{0, 14, 18}, {1, 33, 38}, {2, 53, 56}}},
                    SetCase{"ATermAddedTwiceIsFoundUnderBothNumbers",
                            {"lyon", "paris", "lyon"},
                            "Lyon ou lyon",
                            {{0, 8, 12}, {2, 8, 12}}},
                    SetCase{"EmptyTermAndEmptyText", {"", "a"}, "", {}}),
    [](const testing::TestParamInfo<SetCase>& param_info) { return param_info.param.name; });

// Thousands of terms, added while searches are made in between: every term is still found
// in a text of other words, and only those.
TEST(TermSet, FindsEveryTermOfALargeSet) {
  TermSet set;
  std::string text;
  std::vector<TermHit> hits;
  for (std::size_t k = 0; k < 20'000; ++k) {
    const std::string term =
        (k % 2 == 0 ? "Durand" : "Martin-") + std::to_string(k) + (k % 3 == 0 ? " de Lyon" : "");
    if (k % 1000 == 0) {
      // Here the set holds k terms and the text uses only terms among them, so the search must
      // agree with the hits so far; at 0 both are empty.
      ASSERT_EQ(set.find_all(text), hits);
    }
    set.add(term);
    if (k % 7 != 0) continue;
    text += "et ";
    // The start is taken before the term is appended. "Durand28" begins with the term "Durand2",
    // which must not be reported.
    hits.push_back({k, text.size(), text.size() + term.size()});
    text += term;
    text += " Durand-" + std::to_string(k) + " ";  // a word of no term
  }
  EXPECT_EQ(set.find_all(text), hits);
}

// A term can overlap itself when its end repeats its start as whole words: "ab ab" fits twice in
// "ab ab ab", at 0 and at 3, sharing the middle "ab".
TEST(TermSet, KeepsTheTermsAndTellsWhichCanOverlapThemselves) {
  TermSet set;
  for (const char* term : {"ab ab", "ab-ab-c", "abab", "a.a", "dupont"}) set.add(term);
  ASSERT_EQ(set.size(), 5u);
  EXPECT_EQ(set.term(1), "ab-ab-c");
  EXPECT_TRUE(set.overlaps_itself(0));
  EXPECT_FALSE(set.overlaps_itself(1));
  EXPECT_FALSE(set.overlaps_itself(2));  // "ab" inside "abab" follows a letter
  EXPECT_TRUE(set.overlaps_itself(3));
  EXPECT_FALSE(set.overlaps_itself(4));
}

}  // namespace
}  // namespace zephane::text
