/*
 * Checks that the detections of one person end up with one key, and that names are split into
 * given names and surname as this needs. Each table case hands a list of records to
 * unify_name_keys, which rewrites the keys in place, and compares them by position with the
 * expected ones. The later tests take the steps beneath it one at a time: the signature of a name,
 * then the choice of its surname word. Expected keys are built with the same folding as the input
 * keys, so the cases state who joins whom and not how a key is spelt.
 */
#include "zephane/detect/name_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "detect/surname.h"
#include "zephane/text/folding.h"

namespace zephane::detect {
namespace {

// The members unification reads, as a placed detection carries them.
struct Record {
  std::string text;
  Category category;
  std::string key;
  std::string reason;
};

// Builds a record as if its name had been found alone, with the key of its own text. The key is
// computed first, because the return statement moves the text away.
Record person(std::string text, std::string reason = "règle") {
  std::string key = "PERSONNE:" + text::match_key(text);
  return {std::move(text), Category::personne, std::move(key), std::move(reason)};
}

std::string key_of(std::string_view name) { return "PERSONNE:" + text::match_key(name); }

// The expected keys follow the order of the records, one for each.
struct UnifyCase {
  const char* name;
  std::vector<Record> records;
  std::vector<std::string> expected_keys;
};

// GoogleTest prints this name for a failing case in place of the raw bytes of the structure.
void PrintTo(const UnifyCase& c, std::ostream* os) { *os << c.name; }

class UnifyNameKeys : public testing::TestWithParam<UnifyCase> {};

TEST_P(UnifyNameKeys, GivesOnePersonOneKey) {
  // A copy, since the call changes the records in place and the parameter must stay as it was for
  // the comparison below.
  std::vector<Record> records = GetParam().records;
  unify_name_keys(records);
  std::vector<std::string> keys;
  for (const Record& r : records) keys.push_back(r.key);
  EXPECT_EQ(keys, GetParam().expected_keys);
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Only keys may change: the text found and the reason given stay those of each detection.
    EXPECT_EQ(records[i].text, GetParam().records[i].text);
    EXPECT_EQ(records[i].reason, GetParam().records[i].reason);
  }
}

// The key of the longest form. "Jean DUPONT" gives up its own key for this one, even when it comes
// first.
const std::string full = key_of("Jean Pierre DUPONT");

// A surname alone goes to the person with the most records: with Jean twice and Marie once, "M.
// DUPONT" joins Jean, and at one each it joins Marie, who came last. "JEAN DUPONT" shares the key
// of "Jean DUPONT", but beside "Paul JEAN" its first word counts as the surname and joins him. In
// the last case the text "Jean" follows the key it carries, that of "Jean DUPONT", to the full
// form.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnifyNameKeys,
    testing::Values(
        UnifyCase{"FullFormShortFormAndSurname",
                  {person("Jean DUPONT"), person("Jean Pierre DUPONT"), person("DUPONT")},
                  {full, full, full}},
        UnifyCase{"DifferentFirstGivenNameStaysApart",
                  {person("Pierre DUPONT"), person("Jean Pierre DUPONT")},
                  {key_of("Pierre DUPONT"), full}},
        UnifyCase{"SurnameAloneJoinsThePersonCreatedLast",
                  {person("Jean DUPONT"), person("Marie DUPONT"), person("DUPONT")},
                  {key_of("Jean DUPONT"), key_of("Marie DUPONT"), key_of("Marie DUPONT")}},
        UnifyCase{"SurnameAloneJoinsTheMostFrequent",
                  {person("Jean DUPONT"), person("Marie DUPONT"), person("Jean DUPONT"),
                   person("M. DUPONT")},
                  {key_of("Jean DUPONT"), key_of("Marie DUPONT"), key_of("Jean DUPONT"),
                   key_of("Jean DUPONT")}},
        UnifyCase{"CapitalsOnlyShareTheKeyOfTheMixedForm",
                  {person("Jean DUPONT"), person("JEAN DUPONT")},
                  {key_of("Jean DUPONT"), key_of("Jean DUPONT")}},
        UnifyCase{"CapitalsOnlyAloneJoinAPersonOfThatSurname",
                  {person("Paul JEAN"), person("JEAN DUPONT")},
                  {key_of("Paul JEAN"), key_of("Paul JEAN")}},
        UnifyCase{"CaseOfTheSurnameDoesNotMatter",
                  {person("Jean Dupont"), person("Jean DUPONT")},
                  {key_of("Jean Dupont"), key_of("Jean Dupont")}},
        UnifyCase{"UnknownSurnameKeepsItsKey",
                  {person("Jean DUPONT"), person("MARTIN")},
                  {key_of("Jean DUPONT"), key_of("MARTIN")}},
        UnifyCase{
            "PropagatedFormFollowsItsKey",
            {person("Jean Pierre DUPONT"),
             {"Jean", Category::personne, key_of("Jean DUPONT"), "Même nom que « Jean DUPONT »"},
             person("Jean DUPONT")},
            {full, full, full}}),
    [](const testing::TestParamInfo<UnifyCase>& param_info) { return param_info.param.name; });

// The company has the same text as the surname and comes first, yet it keeps its key and lends it
// to nobody: the lone "DUPONT" joins Jean.
TEST(UnifyNameKeys, OtherCategoriesAreLeftAlone) {
  std::vector<Record> records{{"DUPONT", Category::societe, "SOCIETE:dupont", "r"},
                              person("Jean DUPONT"),
                              person("DUPONT")};
  unify_name_keys(records);
  EXPECT_EQ(records[0].key, "SOCIETE:dupont");
  EXPECT_EQ(records[2].key, key_of("Jean DUPONT"));
}

// Both parts are folded to lower case without accents, so "Élodie" gives "elodie". The title in
// "M. DUPONT" is not counted as a given name, and an empty text has no surname at all.
TEST(NameSignature, GivenNamesAndSurnameKey) {
  EXPECT_EQ(name_signature("Jean Pierre DUPONT"), (NameSignature{{"jean", "pierre"}, "dupont"}));
  EXPECT_EQ(name_signature("Élodie Martin"), (NameSignature{{"elodie"}, "martin"}));
  EXPECT_EQ(name_signature("M. DUPONT"), (NameSignature{{}, "dupont"}));
  EXPECT_EQ(name_signature(""), (NameSignature{{}, std::nullopt}));
}

struct SurnameCase {
  std::string name;
  std::optional<std::string> surname;
};

// Words under three characters are no candidates, and a surname needs two candidates. In "Jean DE
// LA FONTAINE" the particles drop out, which leaves FONTAINE as the first word in capitals. "M.
// Dupont" keeps a single candidate and so has no surname. The no-break space separates words as a
// plain space does.
TEST(Surname, IsTheFirstWordInCapitalsOrTheLast) {
  const std::vector<SurnameCase> cases = {
      {"Jean DUPONT", "DUPONT"},
      {"Jean-Pierre Martin", "Martin"},
      {"DUPONT Jean", "DUPONT"},
      {"Jean DE LA FONTAINE", "FONTAINE"},
      {"Marie\u00A0ÉLÉONORE", "ÉLÉONORE"},
      {"Jean 123", "123"},
      {"M. Dupont", std::nullopt},
      {"Dupont", std::nullopt},
      {"DUPONT", std::nullopt},  // a single candidate, even in capitals
      {"Lé Zoé", std::nullopt},  // "Lé" has two characters, though three bytes
      {"", std::nullopt},
  };
  for (const SurnameCase& c : cases) {
    // The view found is copied into a string before the comparison, so that an absent surname and
    // an empty one stay distinct.
    const std::optional<std::string_view> found = surname_word(c.name);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.surname) << c.name;
  }
}

}  // namespace
}  // namespace zephane::detect
