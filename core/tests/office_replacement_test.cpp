#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "office/writing/replacement_pattern.h"
#include "office/writing/xml_part_rewrite.h"

namespace zephane::office {
namespace {

ReplacementPattern pattern_of(const std::vector<ReplacementPair>& pairs) {
  Result<ReplacementPattern> pattern = build_replacement_pattern(pairs);
  EXPECT_TRUE(pattern.has_value()) << pattern.error();
  return pattern ? std::move(*pattern) : ReplacementPattern{};
}

// The text after replacement, or "<inchangé>" when nothing was replaced.
std::string replaced(const ReplacementPattern& pattern, std::string_view text) {
  return replace_whole_words(pattern, text).value_or("<inchangé>");
}

TEST(ReplacementPattern, NothingToFindReplacesNothing) {
  for (const std::vector<ReplacementPair>& pairs :
       {std::vector<ReplacementPair>{},
        std::vector<ReplacementPair>{{"  ", "X"}, {"a", "X"}, {" é\t", "X"}}}) {
    const ReplacementPattern pattern = pattern_of(pairs);
    EXPECT_FALSE(pattern.has_regex());
    EXPECT_TRUE(pattern.replacement_map().empty());
    EXPECT_EQ(replaced(pattern, "a é a"), "<inchangé>");
  }
}

TEST(ReplacementPattern, OrderKeysAndLookup) {
  struct Case {
    std::vector<ReplacementPair> pairs;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // Same text in two cases: the first in the input wins for every case.
      {{{"Dupont", "X"}, {"DUPONT", "Y"}}, "M. dupont et DUPONT", "M. X et X"},
      // The longer text is listed first, whatever the input order.
      {{{"Jean", "A"}, {"Jean Dupont", "B"}}, "Jean Dupont et Jean", "B et A"},
      {{{"Jean Dupont", "B"}, {"Jean", "A"}}, "Jean Dupont et Jean", "B et A"},
      // The order counts the untrimmed text: the padded pair comes first and keeps the key.
      {{{"Roux", "Y"}, {"  Roux  ", "Z"}}, "chez Roux.", "chez Z."},
      // Characters of the expression syntax match only themselves.
      {{{"a.b+c", "X"}, {"(Dupont)", "Y"}}, "axb+c a.b+c (Dupont) Dupont", "axb+c X Y Dupont"},
      // Only whole words: a letter or digit on either side rejects the match.
      {{{"Dupont", "X"}}, "Dupontel M2Dupont Dupont, «Dupont»", "Dupontel M2Dupont X, «X»"},
      {{{"Élise", "X"}}, "ÉLISE et élise", "X et X"},
      // A rejected match is passed over whole: the shorter name inside it is not tried.
      {{{"Jean Dupont", "B"}, {"Dupont", "C"}}, "XJean Dupont", "<inchangé>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(replaced(pattern_of(c.pairs), c.text), c.expected);
  }
  const ReplacementPattern padded = pattern_of({{" Anna ", "[PERSONNE_1]"}});
  EXPECT_EQ(padded.replacement_map().at("anna"), "[PERSONNE_1]");
  EXPECT_EQ(padded.replacement_map().size(), 1u);
}

// What one alternation of the values, longest first, finds from left to right.
std::vector<text::Span> leftmost_first(const std::vector<std::string>& longest_first,
                                       std::string_view text) {
  std::vector<text::Span> found;
  std::size_t at = 0;
  while (at < text.size()) {
    bool matched = false;
    for (const std::string& value : longest_first) {
      if (text.substr(at, value.size()) == value) {
        found.push_back({at, at + value.size()});
        at += value.size();
        matched = true;
        break;
      }
    }
    if (!matched) ++at;
  }
  return found;
}

TEST(ReplacementPattern, ThousandsOfValuesGiveTheSingleAlternationResult) {
  std::vector<ReplacementPair> pairs;
  std::vector<std::string> values;
  for (int n = 1; n <= 6000; ++n) {
    const std::string value = "dossier " + std::to_string(n);
    pairs.push_back({value, "[REF_" + std::to_string(n) + "]"});
    values.push_back(value);
  }
  std::stable_sort(values.begin(), values.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  const ReplacementPattern pattern = pattern_of(pairs);
  ASSERT_TRUE(pattern.has_regex());
  EXPECT_EQ(pattern.replacement_map().size(), 6000u);

  const std::string text =
      "Dossier 12, dossier 5999 et DOSSIER 60001 ; dossier 1dossier 7 puis dossier 42";
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto matches = pattern.matches(text);
  ASSERT_TRUE(matches) << matches.error();
  EXPECT_EQ(*matches, leftmost_first(values, lower));
  EXPECT_EQ(replaced(pattern, text),
            "[REF_12], [REF_5999] et DOSSIER 60001 ; dossier 1dossier 7 puis [REF_42]");
}

TEST(ReplacementPattern, MatchesAcrossSearchWindows) {
  const ReplacementPattern pattern = pattern_of({{"Dupont", "X"}});
  const std::string filler(4093, '-');
  const std::string text = filler + "Dupont" + filler + "Dupont";
  EXPECT_EQ(replaced(pattern, text), filler + "X" + filler + "X");
}

TEST(ReplacementPattern, OneTextTooLongForTheEngineIsAnError) {
  const std::string long_text(60000, 'a');
  const Result<ReplacementPattern> pattern =
      build_replacement_pattern(std::vector<ReplacementPair>{{long_text, "X"}, {"Dupont", "Y"}});
  ASSERT_FALSE(pattern);
  EXPECT_EQ(pattern.error(),
            "Un texte à remplacer est trop long pour être recherché dans tout le document.");
}

}  // namespace
}  // namespace zephane::office
