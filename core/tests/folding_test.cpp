#include "zephane/text/folding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zephane::text {
namespace {

struct FoldCase {
  std::string text;
  std::string folded;
};

TEST(Folding, FoldTextDecomposesDropsMarksAndLowers) {
  const std::vector<FoldCase> cases = {
      {"Élodie", "elodie"},
      {"L’Été", "l'ete"},
      {"Œuvre", "œuvre"},
      {"Straße", "straße"},
      {"\uFB01let", "\uFB01let"},                  // ligature: no compatibility decomposition
      {"Ｊｅａｎ ²", "ｊｅａｎ ²"},                // full-width and superscript keep their form
      {"İstanbul", "istanbul"},                    // the dot above is a mark
      {"ΣΑΣ", "σασ"},                              // never the final sigma
      {"\u0301\u0308\u20DD", ""},                  // marks only
      {"한가", "\u1112\u1161\u11AB\u1100\u1161"},  // Hangul syllables as jamo
      {"\u212A", "k"},                             // Kelvin sign: canonical singleton
      {"‘A’ ʼ ` ´", "‘a' ʼ ` ´"},                  // only U+2019 becomes an apostrophe
      {"", ""},
  };
  for (const FoldCase& c : cases) EXPECT_EQ(fold_text(c.text), c.folded) << c.text;
}

// A fold longer than its text makes the result grow; the words after that come out whole,
// with nothing else behind them (a theme part names its Hangul fonts, then goes on).
TEST(Folding, AFoldThatGrowsKeepsTheTextAfterIt) {
  const std::string tail(40, 'X');
  const std::string folded = fold_text("한가 " + tail);
  EXPECT_EQ(folded, "\u1112\u1161\u11AB\u1100\u1161 " + std::string(40, 'x'));
}

TEST(Folding, MatchKeyKeepsFoldedAlphanumerics) {
  const std::vector<FoldCase> cases = {
      {"Jean-Pierre DUPONT", "jeanpierredupont"},
      {"M. Lefèvre", "mlefevre"},
      {"06 12 34 56 78", "0612345678"},
      {"l’Étoile", "letoile"},
      {"½ m²", "½m²"},
      {"한 가", "\u1112\u1161\u11AB\u1100\u1161"},  // longer than the text
      {"", ""},
  };
  for (const FoldCase& c : cases) {
    EXPECT_EQ(match_key(c.text), c.folded) << c.text;
    std::string prefixed = "LIEU:";
    append_match_key(prefixed, c.text);
    EXPECT_EQ(prefixed, "LIEU:" + c.folded) << c.text;
  }
}

struct OccurrenceCase {
  std::string term;
  std::string text;
  std::vector<ByteRange> ranges;
};

void expect_occurrences(const std::vector<OccurrenceCase>& cases) {
  for (const OccurrenceCase& c : cases) {
    EXPECT_EQ(find_term_occurrences(c.text, c.term), c.ranges) << c.term << " in " << c.text;
  }
}

TEST(Folding, FindTermOccurrences) {
  const std::vector<OccurrenceCase> cases = {
      {"Jean Dupont", "JEAN DUPONT", {{0, 11}}},
      {"  Jean   Dupont \n", "JEAN DUPONT", {{0, 11}}},
      {"Jean Dupont", "Jean\nDupont", {{0, 11}}},
      {"Jean Dupont", "Jean\u00A0Dupont", {{0, 12}}},
      {"Jean Dupont", "(Jean Dupont)", {{1, 12}}},
      {"Jean Dupont", "Jean-Dupont", {}},
      {"Jean Dupont", "Jean Dupontel", {}},
      {"O'Brien", "O’BRIEN", {{0, 9}}},
      {"elodie", "Élodie", {{0, 7}}},
      {"Élodie", "ELODIE et e\u0301lodie", {{0, 6}, {10, 18}}},
      // A mark after the word belongs to it; one before its first letter does not.
      {"Dupont", "Dupont\u0301 x", {{0, 8}}},
      {"Dupont", "x \u0301Dupont", {{4, 10}}},
      {"Dupont", " Dupont ", {{1, 7}}},
      {"ab ab", "ab ab ab", {{0, 5}}},
      {"an", "plan an", {{5, 7}}},
      {"", "Jean", {}},
      {" \n\u00A0", "Jean", {}},
      {"Jean", "", {}},
  };
  expect_occurrences(cases);
}

TEST(Folding, TolerantPassJoinsWordsCutByALineFeed) {
  const std::vector<OccurrenceCase> cases = {
      {"Dupont", "Du\npont", {{0, 7}}},
      {"Dupont", "DU\nPONT", {{0, 7}}},
      {"Dupont", "Du\r\n  pont", {{0, 10}}},
      {"Dupont", "Du\nPONT", {}},  // one side upper case, the other not
      {"Dupont", "Du\rpont", {}},  // a carriage return alone is no line break
      {"Dupont", "Du pont", {}},
      {"Dupont-Martin", "Dupont-\nMartin", {}},  // a hyphen before the break
      {"Paul", "Pa\nul", {}},                    // fewer than five letters: exact pass only
      {"Jean Dupont", "Jean Du\npont.", {{0, 12}}},
      // Exact range kept although the tolerant pass joins the words.
      {"DUPONT", "DUPONT\nJEAN", {{0, 6}}},
      // Tolerant ranges merged with the exact ones: sorted, never duplicated.
      {"Dupont", "Du\npont et Dupont", {{0, 7}, {11, 17}}},
      {"abcde", "Abcde\nfgh abcde", {{0, 5}, {10, 15}}},
  };
  expect_occurrences(cases);
}

TEST(Folding, MatchFoldedWordsModes) {
  EXPECT_EQ(match_folded_words("Pa\nul", "paul", MatchMode::tolerant),
            (std::vector<ByteRange>{{0, 5}}));
  EXPECT_TRUE(match_folded_words("Pa\nul", "paul", MatchMode::exact).empty());
  EXPECT_TRUE(match_folded_words("Jean", "", MatchMode::exact).empty());
  // A Hangul syllable is found through its jamo.
  EXPECT_EQ(match_folded_words("가 x", "\u1100\u1161", MatchMode::exact),
            (std::vector<ByteRange>{{0, 3}}));
}

// Also where a candidate refused for the letter before it hides a later one ("a a" in
// "ba a a"), on a text whose tolerant fold joins nothing, on words cut more than once, and
// where a mark that folds to nothing between two line breaks makes the tolerant fold keep
// a space the exact one leaves out, and on accented words cut at line ends.
const std::vector<std::string> searched_texts = {
    "Jean DUPONT, jean dupont\nDu\npont, DU\nPONT et l’Étoile (Élodie).",
    "ba a a",
    "ab ab ab",
    "plan an\nan",
    "Du pont, DU PONT",
    "Du\npo\nnt, Du\npont\nDupont",
    "Du\n\u0345\nPONT, du\npont",
    "l’Élo\ndie Mü\nller, Mül\nler Ève Müller",
};
const std::vector<std::string> searched_terms = {
    "a a",         "ab ab",         "an",       "dupont",   "du pont", "a",  "pont dupont",
    "muller",      "elodie muller", "l'elodie", "Du\npont", "",        "  ", "ab",
    "Jean Dupont", "l'etoile",      "ÉLODIE",   "du",
};

TEST(Folding, TermSearchGivesTheOccurrencesOfEachTerm) {
  EXPECT_EQ(TermSearch(searched_texts[0]).occurrences("Dupont").size(), 4u);
  for (const std::string& other : searched_texts) {
    const TermSearch other_search(other);
    for (const std::string& term : searched_terms) {
      EXPECT_EQ(other_search.occurrences(term), find_term_occurrences(other, term)) << term;
    }
  }
}

// Searched together, the terms (some twice) give what each gives alone.
TEST(Folding, TermSetSearchGivesWhatEachTermGivesAlone) {
  FoldedTerms terms;
  std::vector<std::string> folded;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& term : searched_terms) {
      folded.push_back(fold_text(term));
      EXPECT_EQ(terms.add(folded.back()), folded.size() - 1);
    }
  }
  for (const std::string& text : searched_texts) {
    const TermSearch search(text);
    std::vector<TermRange> alone;
    for (std::size_t k = 0; k < folded.size(); ++k) {
      for (const ByteRange& range : search.occurrences_of_folded(folded[k])) {
        alone.push_back({k, range});
      }
    }
    EXPECT_EQ(search.occurrences(terms), alone) << text;
  }
}

}  // namespace
}  // namespace zephane::text
