/*
 * Checks how user terms, strings with an optional key before a separator, are read. keyed builds
 * such a string; options are told apart by their key, other terms get a category, and further
 * functions read date parts, switched-off codes and user fields from the options. Keys are
 * compared exactly, and the malformed input tried here is skipped or falls back to a default.
 */
#include "zephane/detect/terms.h"

#include <gtest/gtest.h>

namespace zephane::detect {
namespace {

std::string keyed(std::string_view key, std::string_view value) {
  std::string term(key);
  term += term_separator;
  term += value;
  return term;
}

// An option needs a known key and the separator: an empty value will do, but a space after the
// key, a capital or the bare word will not.
TEST(Terms, OptionsAreRecognisedByTheirExactKey) {
  EXPECT_TRUE(is_option_term(keyed("doctype", "bail")));
  EXPECT_TRUE(is_option_term(keyed("champs_off", "")));
  EXPECT_TRUE(is_option_term(keyed("champ", "Client|client")));
  EXPECT_FALSE(is_option_term(keyed("doctype ", "bail")));
  EXPECT_FALSE(is_option_term(keyed("Profil", "avocat")));
  EXPECT_FALSE(is_option_term("doctype"));
  EXPECT_FALSE(is_option_term(keyed("personne", "Jean Dupont")));
}

TEST(Terms, UserTermsTakeTheirCategoryFromTheKey) {
  struct Case {
    std::string term;
    Category category;
    std::string value;
  };
  // The text is cut at the first separator, so a value may hold another. A key that names no
  // category, such as "Personne" with its capital, is dropped and the rest becomes a plain terme.
  const Case cases[] = {
      {keyed("personne", "  Jean Dupont\u00A0"), Category::personne, "Jean Dupont"},
      {"  Jean Dupont ", Category::terme, "Jean Dupont"},
      {keyed("iban", "FR76 3000 6000 0112 3456 7890 189"), Category::terme,
       "FR76 3000 6000 0112 3456 7890 189"},
      {keyed("Personne", "Jean"), Category::terme, "Jean"},
      {keyed("doctype ", "bail"), Category::terme, "bail"},
      {keyed("email", "a@b.fr"), Category::email, "a@b.fr"},
      {keyed("identifiant", "AB-12"), Category::identifiant, "AB-12"},
      {keyed("lieu", keyed("x", "y")), Category::lieu, keyed("x", "y")},
      {keyed("date", "   "), Category::date, ""},
  };
  for (const Case& c : cases) {
    const UserTerm parsed = parse_user_term(c.term);
    EXPECT_EQ(parsed.category, c.category) << c.term;
    EXPECT_EQ(parsed.value, c.value) << c.term;
  }
}

// The bare word "profil" is passed over. An option with an empty value gives an empty string,
// which callers can tell from the nullopt of an absent one.
TEST(Terms, OptionValueIsTheFirstTrimmedOne) {
  const TermsList terms{"profil", keyed("profil", " avocat "), keyed("profil", "notaire"),
                        keyed("dates", "")};
  EXPECT_EQ(option_value(terms, "profil"), "avocat");
  EXPECT_EQ(option_value(terms, "dates"), "");
  EXPECT_EQ(option_value(terms, "doctype"), std::nullopt);
}

TEST(Terms, DatePartsReadBothTriples) {
  struct Case {
    std::string value;
    DateParts parts;
  };
  // The six flags are the letters j, m, a under N, then under A. Setting a triple clears it and
  // turns on just the lowercase letters given, so N=JMA turns it off; a triple not set stays on,
  // and the last setting wins, as in A=j;A=a.
  const Case cases[] = {
      {"N=;A=jma", {false, false, false, true, true, true}},
      {"A=ma", {true, true, true, false, true, true}},
      {"N = jm", {true, true, false, true, true, true}},
      {"X=j;N", {true, true, true, true, true, true}},
      {"N=JMA", {false, false, false, true, true, true}},
      {"A=j;A=a", {true, true, true, false, false, true}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(date_parts_option({keyed("dates", c.value)}), c.parts) << c.value;
  }
  EXPECT_EQ(date_parts_option({}), DateParts{});
}

TEST(Terms, SwitchedOffCodesAreTrimmedAndUpperCased) {
  EXPECT_EQ(switched_off_codes({keyed("champs_off", "rg, ,Toque")}),
            (std::vector<std::string>{"RG", "TOQUE"}));
  EXPECT_EQ(switched_off_codes({keyed("champs_off", "")}), std::vector<std::string>{});
  EXPECT_EQ(switched_off_codes({}), std::vector<std::string>{});
}

std::vector<UserField> all_user_fields(const TermsList& terms) {
  std::vector<UserField> fields;
  std::size_t position = 0;
  // next_user_field moves `position` past what it has read, and the loop relies on that to end.
  // Skipped terms at the end must be passed too.
  while (std::optional<UserField> field = next_user_field(terms, position)) {
    fields.push_back(*field);
  }
  EXPECT_EQ(position, terms.size());
  return fields;
}

TEST(Terms, UserFieldsGetACodeFromTheirLabel) {
  // For the code, accents are dropped, letters upper-cased and runs of other characters turned
  // into one underscore. It is cut to 16 characters: NUMERO_DE_DOSSIER_CLIENT becomes
  // NUMERO_DE_DOSSIE, and an underscore left at the end, as with NUMERO_DE_DOSSI_XYZ, goes too.
  // The label 123 gets the code CHAMP. The term with | after champ lacks the separator, so it is
  // no field.
  const TermsList terms{
      keyed("champ", " N° adhérent | adhérent "),
      keyed("champ", "123|dossier"),
      keyed("champ", "Numéro de dossier client|dossier"),
      keyed("champ", "Numéro de dossi xyz|dossier"),
      "champ|Client|client",
      keyed("champ", "Réf.|réf"),
  };
  const std::vector<UserField> expected{
      {"N° adhérent", "N_ADHERENT", "adhérent"},
      {"123", "CHAMP", "dossier"},
      {"Numéro de dossier client", "NUMERO_DE_DOSSIE", "dossier"},
      {"Numéro de dossi xyz", "NUMERO_DE_DOSSI", "dossier"},
      {"Réf.", "REF", "réf"},
  };
  EXPECT_EQ(all_user_fields(terms), expected);
}

// Both sides of the bar must be filled, and a word with a single letter, n or n°, is refused.
TEST(Terms, MalformedUserFieldsAreSkipped) {
  const TermsList terms{
      keyed("champ", "Client|n"),   keyed("champ", "|numéro"),          keyed("champ", "Dossier"),
      keyed("champ", "Dossier|  "), keyed("champ ", "Dossier|dossier"), keyed("champ", "Code|n°"),
  };
  EXPECT_EQ(all_user_fields(terms), std::vector<UserField>{});
}

}  // namespace
}  // namespace zephane::detect
