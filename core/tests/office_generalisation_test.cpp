/*
 * Pins two text helpers of the office code to fixed inputs and outputs. One table drives
 * generalize_cell through its rules, where an empty optional means that the rule gives no general
 * value for the text. A second test covers replace_chars, which takes two code points and one
 * replacement string for both.
 */
#include <gtest/gtest.h>

#include "office_package_builders.h"
#include "zephane/office/generalisation.h"

namespace zephane::office {
namespace {

using testing::make_package;
using testing::shared_cell;
using testing::workbook_members;

TEST(Generalisation, CellValuesByRule) {
  struct Case {
    const char* text;
    const char* rule;
    std::optional<std::string> general;
  };
  // Near misses sit beside the values they resemble: 13008 gives 13XXX, while 1300 and 130080 give
  // nothing. Under "mois", 2001-07-04 gives 07/2001 but 2001-7-04 falls back to the bare year.
  const Case cases[] = {
      {"Né le 12/03/1985 à Lyon", "annee", "1985"},
      {"Né le 12/03/1985 à Lyon", "mois", "03/1985"},
      {"2001-7-04", "mois", "2001"},
      {"2001-07-04", "mois", "07/2001"},
      {"1.5.2020", "mois", "05/2020"},
      {"1985", "mois", "1985"},
      {"  1985 ", "annee", "1985"},
      {"12/03/85", "annee", std::nullopt},
      {"1899", "annee", std::nullopt},
      {"Dossier 21985", "annee", std::nullopt},
      {"13008 Marseille", "departement", "13XXX"},
      {"98000", "departement", "980XX"},
      {"97411 Saint-Denis", "departement", "974XX"},
      {"75001", "departement", "75XXX"},
      {"1300", "departement", std::nullopt},
      {"130080", "departement", std::nullopt},
      {"\u0661\u0663\u0660\u0660\u0668", "departement", std::nullopt},  // Arabic-Indic digits
      {"  45 ", "tranche", "40-49"},
      {"34", "tranche", "30-39"},
      {"1 250,5", "tranche", "1250-1259"},
      {"1\u00A0250", "tranche", "1250-1259"},
      {"0", "tranche", "0-9"},
      {"9", "tranche", "0-9"},
      {"-0", "tranche", "0-9"},
      {"+12", "tranche", "10-19"},
      {"1e2", "tranche", "100-109"},
      {"-3", "tranche", std::nullopt},
      {"12 ans", "tranche", std::nullopt},
      {"inf", "tranche", std::nullopt},
      {"nan", "tranche", std::nullopt},
      {"1e300", "tranche", std::nullopt},
      {"", "tranche", std::nullopt},
      {"Jean-Pierre de la Fontaine", "initiales", "J.-P. D. L. F."},
      {"(Jean) Marie", "initiales", "M."},
      {"Élodie", "initiales", "É."},
      {"123 rue", "initiales", "R."},
      {"123", "initiales", std::nullopt},
      {"ßen", "initiales", "SS."},  // full upper-case mapping
      {"Jean--Pierre", "initiales", "J.-P."},
      {"12/03/1985", "jour", std::nullopt},
      {"12/03/1985", "", std::nullopt},
  };
  for (const Case& c : cases) {
    // All rows share one expectation, so the trace is what names the failing row.
    SCOPED_TRACE(std::string(c.rule) + " of " + c.text);
    EXPECT_EQ(generalize_cell(c.text, c.rule), c.general);
  }
}

TEST(Generalisation, ReplaceChars) {
  // Each matched character is replaced on its own, so the pair \r\n becomes two spaces.
  EXPECT_EQ(replace_chars("a\r\nb", U'\r', U'\n', " "), "a  b");
  EXPECT_EQ(replace_chars("1 250\u00A0€", U' ', U'\u00A0', ""), "1250€");
  // Matching works on whole code points: the two-byte É goes as one unit.
  EXPECT_EQ(replace_chars("Élodie", U'É', U'e', "E"), "ElodiE");
  EXPECT_EQ(replace_chars("", U'a', U'b', "x"), "");
}

}  // namespace
}  // namespace zephane::office
