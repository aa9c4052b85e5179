#include "zephane/detect/propagation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zephane/text/folding.h"

namespace zephane::detect {
namespace {

struct Known {
  std::string text;
  Category category;
  std::string reason = "règle";
};

struct Added {
  std::string text;
  std::string key;
  std::string reason;
  friend bool operator==(const Added&, const Added&) = default;
};

void PrintTo(const Added& a, std::ostream* os) {
  *os << "{" << a.text << " | " << a.key << " | " << a.reason << "}";
}

// The known value as the engine found it at its first occurrence in `text`.
Finding found_at_first_occurrence(const std::string& text, const Known& known) {
  Finding f;
  f.text = known.text;
  f.reason = known.reason;
  f.key = std::string(category_prefix(known.category)) + ":" + text::match_key(known.text);
  f.start = text.find(known.text);
  f.end = f.start + known.text.size();
  f.category = known.category;
  return f;
}

struct PropagationCase {
  const char* name;
  std::string text;
  std::vector<Known> known;
  std::vector<Added> expected;
};

void PrintTo(const PropagationCase& c, std::ostream* os) { *os << c.name; }

class Propagation : public testing::TestWithParam<PropagationCase> {};

TEST_P(Propagation, AddsTheOtherOccurrences) {
  const PropagationCase& c = GetParam();
  std::vector<Finding> findings;
  for (const Known& k : c.known) findings.push_back(found_at_first_occurrence(c.text, k));
  const std::vector<Finding> known = findings;
  propagate_detections(c.text, findings, known);

  std::vector<Added> added;
  for (const Finding& f : findings) {
    EXPECT_EQ(f.text, c.text.substr(f.start, f.end - f.start));
    if (std::find(known.begin(), known.end(), f) != known.end()) continue;
    EXPECT_TRUE(f.checked);
    added.push_back({f.text, f.key, f.reason});
  }
  EXPECT_EQ(added, c.expected);
  EXPECT_TRUE(std::is_sorted(findings.begin(), findings.end(),
                             [](const Finding& a, const Finding& b) { return a.start < b.start; }));
}

const std::string same_jean = "Même nom que « Jean DUPONT »";

INSTANTIATE_TEST_SUITE_P(
    Cases, Propagation,
    testing::Values(
        PropagationCase{"SurnameAloneAndFullNameInAnyCase",
                        "Jean DUPONT signe. DUPONT paie, dupont non, mais jean dupont oui.",
                        {{"Jean DUPONT", Category::personne}},
                        {{"DUPONT", "PERSONNE:jeandupont", same_jean},
                         {"jean dupont", "PERSONNE:jeandupont", same_jean}}},
        PropagationCase{"SharedFirstNameIsNotTaken",
                        "Jean DUPONT et Jean MARTIN. Puis Jean seul.",
                        {{"Jean DUPONT", Category::personne}, {"Jean MARTIN", Category::personne}},
                        {}},
        PropagationCase{"FirstNameOfOnePersonIsTaken",
                        "Marie DURAND arrive. Marie repart, marie non.",
                        {{"Marie DURAND", Category::personne}},
                        {{"Marie", "PERSONNE:mariedurand", "Même nom que « Marie DURAND »"}}},
        PropagationCase{"NoFirstNameBeforeTheSurname",
                        "DUPONT Jean vient. Jean attend, DUPONT aussi.",
                        {{"DUPONT Jean", Category::personne}},
                        {{"DUPONT", "PERSONNE:dupontjean", "Même nom que « DUPONT Jean »"}}},
        PropagationCase{"NameSpacesAreJoinedInTheReason",
                        "Paul  LEBRUN\nest là. LEBRUN part.",
                        {{"Paul  LEBRUN", Category::personne}},
                        {{"LEBRUN", "PERSONNE:paullebrun", "Même nom que « Paul LEBRUN »"}}},
        PropagationCase{"CityOfAPlace",
                        "F-75001 Paris Cedex 08. Vu à Paris, pas à paris.",
                        {{"F-75001 Paris Cedex 08", Category::lieu}},
                        {{"Paris", "LIEU:paris", "Même lieu que « F-75001 Paris Cedex 08 »"}}},
        PropagationCase{"CityBeforeABracket",
                        "13100 Aix-en-Provence (France) ; Aix-en-Provence encore.",
                        {{"13100 Aix-en-Provence (France)", Category::lieu}},
                        {{"Aix-en-Provence", "LIEU:aixenprovence",
                          "Même lieu que « 13100 Aix-en-Provence (France) »"}}},
        PropagationCase{
            "ShortCityGivesNothing", "40100 Dax. Dax encore.", {{"40100 Dax", Category::lieu}}, {}},
        PropagationCase{
            "CompanyAndItsFirstWord",
            "DURANDEAU SAS livre. DURANDEAU facture.",
            {{"DURANDEAU SAS", Category::societe}},
            {{"DURANDEAU", "SOCIETE:durandeausas", "Même société que « DURANDEAU SAS »"}}},
        PropagationCase{"CompanyFirstWordInStopListOrTooShort",
                        "URSSAF PARIS et SARL Dupont. URSSAF, SARL.",
                        {{"URSSAF PARIS", Category::societe}, {"SARL Dupont", Category::societe}},
                        {}},
        PropagationCase{"IdentifierAsAWhole",
                        "Dossier AB-12345. Rappel AB-12345, pas AB-123456.",
                        {{"AB-12345", Category::identifiant}},
                        {{"AB-12345", "NUMERO:ab12345", "Même numéro que « AB-12345 »"}}},
        PropagationCase{"ShortIdentifierGivesNothing",
                        "Lot A-123, encore A-123.",
                        {{"A-123", Category::identifiant}},
                        {}},
        PropagationCase{"IdentifierStartingWithADigitIsNeverTaken",
                        "Client 12345678 ; rappel 12345678.",
                        {{"12345678", Category::identifiant}},
                        {}},
        PropagationCase{"DerivedFindingIsNoSource",
                        "Jean DUPONT. DUPONT.",
                        {{"Jean DUPONT", Category::personne, "Même nom que « Jean DUPONT »"}},
                        {}},
        PropagationCase{"OtherCategoriesAreNoSource",
                        "Louise LAMBERT, Louise LAMBERT.",
                        {{"Louise LAMBERT", Category::terme}},
                        {}},
        PropagationCase{
            "SurnameReadWithoutItsHyphenAndWrittenWithIt",
            "Yann Le Gallquéré signe. LE GALL-QUÉRÉ paie, Le Gall-Quéré-Bras non, "
            "gall-quéré non.",
            {{"Yann Le Gallquéré", Category::personne}},
            {{"GALL-QUÉRÉ", "PERSONNE:yannlegallquere", "Même nom que « Yann Le Gallquéré »"}}},
        PropagationCase{"SurnameOfThreeLettersIsNotLookedForWithAHyphen",
                        "Paul Roz signe. RO-Z.",
                        {{"Paul Roz", Category::personne}},
                        {}},
        PropagationCase{
            "EarlierKnownClaimsTheOccurrence",
            "Marc PETIT et Marc-Antoine PETIT. PETIT.",
            {{"Marc PETIT", Category::personne}, {"Marc-Antoine PETIT", Category::personne}},
            {{"PETIT", "PERSONNE:marcpetit", "Même nom que « Marc PETIT »"}}}),
    [](const testing::TestParamInfo<PropagationCase>& param_info) {
      return param_info.param.name;
    });

TEST(Propagation, EmptyKnownOnlySortsByStart) {
  Finding late;
  late.start = 10;
  late.end = 12;
  late.reason = "b";
  Finding early = late;
  early.start = 2;
  early.end = 4;
  early.reason = "a";
  std::vector<Finding> findings{late, early};
  propagate_detections("0123456789abcdef", findings, {});
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].reason, "a");
  EXPECT_EQ(findings[1].reason, "b");
}

TEST(NameWords, ListedFirstNamesBeforeTheSurname) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(name_words("Jean-Pierre DUPONT"), (Names{"Jean", "Pierre"}));
  EXPECT_EQ(name_words("Marie Claire Martin"), (Names{"Marie", "Claire"}));
  EXPECT_EQ(name_words("DUPONT Jean"), Names{});
  EXPECT_EQ(name_words("Zoe Durand"), Names{"Zoe"});
  EXPECT_EQ(name_words("Marie"), Names{"Marie"});
}

}  // namespace
}  // namespace zephane::detect
