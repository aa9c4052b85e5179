// profils and types_documents as the page receives them.

#include "references/reference_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch_harness.h"

namespace zephane::app {
namespace {

using testing::DispatchHarness;

// The JSON text read back with its members in the order they were written.
nlohmann::ordered_json answer_of(std::string_view command) {
  DispatchHarness harness;
  // The unused member checks that an argument the command does not expect is ignored rather than
  // refused.
  const auto answer = harness.call(command, Json::parse(R"({"inutile": [1]})"));
  EXPECT_TRUE(answer.reply.ok) << answer.reply.text;
  return nlohmann::ordered_json::parse(answer.reply.text);
}

std::vector<std::string> member_names(const nlohmann::ordered_json& object) {
  std::vector<std::string> names;
  for (const auto& [name, value] : object.items()) names.push_back(name);
  return names;
}

using Names = std::vector<std::string>;

TEST(ReferenceLists, AnswerTheNineteenProfilesWithTheirMembersInByteOrder) {
  const auto profiles = answer_of("profils");
  ASSERT_EQ(profiles.size(), 19u);
  for (const auto& profile : profiles) {
    EXPECT_EQ(member_names(profile), (Names{"fields", "id", "label", "summary", "term"}));
    // The term joins the word profil and the id with the control character 0x1F.
    EXPECT_EQ(profile["term"], "profil\x1f" + profile["id"].get<std::string>());
    for (const auto& field : profile["fields"]) {
      EXPECT_EQ(member_names(field), (Names{"code", "label", "mots"}));
    }
  }
  EXPECT_EQ(profiles[0]["id"], "avocat");
  // The literal is split because a \x escape takes every hexadecimal digit that follows: written
  // in one piece, the a of avocat would become part of the escape.
  EXPECT_EQ(profiles[0]["term"],
            "profil\x1f"
            "avocat");
}

TEST(ReferenceLists, AnswerTheTenDomainsWithTheirThirtyFiveTypes) {
  const auto domains = answer_of("types_documents");
  ASSERT_EQ(domains.size(), 10u);
  std::size_t types = 0;
  std::vector<std::string> without_profile;
  for (const auto& domain : domains) {
    EXPECT_EQ(member_names(domain), (Names{"id", "label", "subtypes"}));
    for (const auto& type : domain["subtypes"]) {
      ++types;
      EXPECT_EQ(member_names(type), (Names{"dates_all", "id", "label", "profile", "summary"}));
      // A type without a profile says so with null, not with an empty string.
      EXPECT_TRUE(type["profile"].is_null() || !type["profile"].get<std::string>().empty());
      if (type["profile"].is_null()) without_profile.push_back(type["id"]);
    }
  }
  EXPECT_EQ(types, 35u);
  EXPECT_NE(std::find(without_profile.begin(), without_profile.end(), "cr_reunion"),
            without_profile.end());
  EXPECT_NE(std::find(without_profile.begin(), without_profile.end(), "courrier"),
            without_profile.end());
}

TEST(ReferenceLists, MakeAFieldsWordsFromItsFirstThreeAlternatives) {
  // The pattern is cut at |, even inside a group, and the first three pieces are taken before any
  // is dropped: x|ab|ab|cd gives x, ab and ab, where x is too short and the second ab a repeat, so
  // ab remains and cd is not reached. A piece with a class such as \d is left out, optional parts
  // stay in, and a bracketed set gives its first character, so r[ée]pertoire becomes répertoire.
  // Runs of spaces, no-break ones included, shrink to one.
  const struct {
    const char* pattern;
    const char* words;
  } cases[] = {
      {R"(r\.?g\.?|r[ée]pertoire[ ]+g[ée]n[ée]ral)", "r.g., répertoire général"},
      {"tva(?:[ ]+intracommunautaire)?", "tva intracommunautaire"},
      {"bulletin(?:[ ]+de[ ]+(?:paie|salaire))?", "bulletin de paie, salaire"},
      {"pdl|pce|compteur|point[ ]+de[ ]+livraison", "pdl, pce, compteur"},
      {"toque", "toque"},
      {R"(n\d|n°|nº|n°|numéro)", "n°, nº"},
      {"x|ab|ab|cd", "ab"},
      {R"(\w|[^]|a)", ""},
      {R"(réf\.|(?i)ab\s+c\°)", "réf., iabc°"},
      {"a  b\tc\u00a0\u00a0d| x ", "a b c d"},
      {"[^x-z]y", "xy"},
      {"", ""},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(keyword_words(test.pattern), test.words) << test.pattern;
  }
}

}  // namespace
}  // namespace zephane::app
