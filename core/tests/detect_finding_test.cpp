/*
 * Checks how push_finding turns a span of text into a finding: it trims the end, cuts legal
 * wording from person names, builds the key and sets the initial checked state, or adds nothing
 * when the span is invalid or nothing remains. Most tests pass a whole text through push_whole;
 * those about offsets call push_finding directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zephane/detect/finding.h"

namespace zephane::detect {
namespace {

std::optional<Finding> push_whole(std::string_view text, Category category) {
  std::vector<Finding> findings;
  push_finding(findings, text, 0, text.size(), category, "raison");
  if (findings.empty()) return std::nullopt;
  EXPECT_EQ(findings.size(), 1u);
  return findings.front();
}

struct SpanCase {
  std::string span;
  std::optional<std::string> kept;  // what the finding holds, none when nothing is added
};

// Each span is the whole text, so only its end may move.
void expect_kept(Category category, std::span<const SpanCase> cases) {
  // A wrong presence or absence ends the whole function, since ASSERT_EQ returns from it, so later
  // cases are not run. Past that check, f and c.kept either both hold a value or both hold none.
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.span);
    const std::optional<Finding> f = push_whole(c.span, category);
    ASSERT_EQ(f.has_value(), c.kept.has_value());
    if (!f) continue;
    EXPECT_EQ(f->text, *c.kept);
    EXPECT_EQ(f->start, 0u);
    EXPECT_EQ(f->end, c.kept->size());
  }
}

// The marks are the comma, semicolon, full stop, hyphen and colon; no-break spaces count as white
// space. Leading spaces and closing brackets, quotes or slashes stay.
TEST(PushFinding, TidiesOnlyTrailingWhiteSpaceAndFivePunctuationMarks) {
  const SpanCase cases[] = {
      {"Jean DUPONT, ", "Jean DUPONT"},
      {" ;. \t", std::nullopt},
      {"", std::nullopt},
      {"Jean DUPONT\u00A0\u202F-:", "Jean DUPONT"},
      {"(Jean DUPONT)", "(Jean DUPONT)"},
      {"« Jean »", "« Jean »"},
      {"12/", "12/"},
      {"  Jean", "  Jean"},
  };
  expect_kept(Category::societe, cases);
}

TEST(PushFinding, SpanInsideALargerTextKeepsItsOffsets) {
  const std::string text = "M. Jean DUPONT, demeurant";
  std::vector<Finding> findings;
  // Bytes 3 to 16 cover "Jean DUPONT, "; trimming the last two moves the end to 14.
  push_finding(findings, text, 3, 16, Category::personne, "Nom précédé d'une civilité");
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].text, "Jean DUPONT");
  EXPECT_EQ(findings[0].start, 3u);
  EXPECT_EQ(findings[0].end, 14u);
  EXPECT_EQ(findings[0].key, "PERSONNE:jeandupont");
  EXPECT_EQ(findings[0].reason, "Nom précédé d'une civilité");
}

// The cut starts at the first line of legal vocabulary and takes everything after it, "Pierre"
// included. When that is the first line, nothing is left to add.
TEST(PushFinding, PersonNamesLoseALineOfLegalVocabulary) {
  const SpanCase cases[] = {
      {"Marie DURAND\nJugement", "Marie DURAND"},
      {"Marie DURAND \r\nCHAMBRE CIVILE\nPierre", "Marie DURAND"},
      {"Tribunal judiciaire\nMarie DURAND", std::nullopt},
      {"Marie DURAND\nParis", "Marie DURAND\nParis"},
      {"Marie DURAND\nJugement A", "Marie DURAND"},
      {"Marie DURAND\nJugement é", "Marie DURAND\nJugement é"},
      {"Marie DURAND\n12\nJugement", "Marie DURAND\n12"},
      {"A\nJugement", "A"},
  };
  expect_kept(Category::personne, cases);
  // The cut is for person names only.
  EXPECT_TRUE(push_whole("Tribunal judiciaire", Category::societe).has_value());
}

// +33 or 0033, with or without (0), becomes a single leading 0, so all eight spellings share one
// key.
TEST(PushFinding, TelephoneKeysAreTheNationalDigits) {
  const char* spans[] = {
      "06 12 34 56 78", "06.12.34.56.78",       "+33 6 12 34 56 78",     "0033 6 12 34 56 78",
      "+33612345678",   "+33 (0)6 12 34 56 78", "0033 (0)6 12 34 56 78", "+33(0)612345678",
  };
  for (const char* span : spans) {
    SCOPED_TRACE(span);
    const std::optional<Finding> f = push_whole(span, Category::telephone);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->key, "TELEPHONE:0612345678");
  }
}

TEST(PushFinding, OtherKeysUseTheMatchingKey) {
  EXPECT_EQ(normalised_value(Category::iban, "FR76 3000 6000"), "fr7630006000");
  EXPECT_EQ(normalised_value(Category::lieu, "Saint-Étienne"), "saintetienne");
  // The key starts with the category's prefix, then the value in small letters without spaces,
  // signs or accents.
  EXPECT_EQ(push_whole("N° AB-12", Category::identifiant)->key, "NUMERO:nab12");
}

// The same text under two categories shows that the category decides, not the content.
TEST(PushFinding, OnlyDatesStartUntreated) {
  EXPECT_FALSE(push_whole("01/02/2020", Category::date)->checked);
  EXPECT_TRUE(push_whole("01/02/2020", Category::identifiant)->checked);
  EXPECT_TRUE(push_whole("Jean DUPONT", Category::personne)->checked);
}

TEST(PushFinding, InvalidSpansAddNothing) {
  const std::string text = "Élodie";
  std::vector<Finding> findings;
  push_finding(findings, text, 0, 99, Category::personne, "r");
  push_finding(findings, text, 4, 2, Category::personne, "r");
  // É takes bytes 0 and 1, so a span starting at 1 would split a character.
  push_finding(findings, text, 1, 4, Category::personne, "r");  // inside "É"
  push_finding(findings, "", 0, 0, Category::personne, "r");
  EXPECT_TRUE(findings.empty());
}

}  // namespace
}  // namespace zephane::detect
