#include <gtest/gtest.h>

#include "office_package_builders.h"
#include "zephane/office/generalisation.h"
#include "zephane/office/sheet_views.h"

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
    SCOPED_TRACE(std::string(c.rule) + " of " + c.text);
    EXPECT_EQ(generalize_cell(c.text, c.rule), c.general);
  }
}

TEST(Generalisation, ReplaceChars) {
  EXPECT_EQ(replace_chars("a\r\nb", U'\r', U'\n', " "), "a  b");
  EXPECT_EQ(replace_chars("1 250\u00A0€", U' ', U'\u00A0', ""), "1250€");
  EXPECT_EQ(replace_chars("Élodie", U'É', U'e', "E"), "ElodiE");
  EXPECT_EQ(replace_chars("", U'a', U'b', "x"), "");
}

TEST(SheetPage, CellsOfAWindowOrAMessage) {
  const std::string workbook = make_package(
      workbook_members({{"Un", shared_cell("A1", 0) + shared_cell("A2", 1) + shared_cell("A3", 2)},
                        {"Deux", shared_cell("B5", 1)}},
                       {"Nom", "Durand", "Martin"}));
  // A delimited file may begin with the bytes of an archive signature.
  const std::string csv = "PK;Nom\r\n1;Durand\r\n2;Martin\r\n";
  const std::string word = make_package({{"word/document.xml", "<w:document/>"}});

  const auto cells_of = [](const Result<std::vector<document::CellView>>& page) {
    std::vector<std::string> texts;
    if (page) {
      for (const document::CellView& cell : *page) {
        texts.push_back(std::to_string(cell.row) + ":" + std::to_string(cell.col) + "=" +
                        cell.text);
      }
    }
    return texts;
  };
  struct Case {
    const std::string* bytes;
    document::DocumentKind kind;
    std::uint32_t sheet, first, last;
    std::vector<std::string> cells;
    std::string error;
  };
  using V = std::vector<std::string>;
  const Case cases[] = {
      {&workbook, document::DocumentKind::excel, 0, 2, 3, V{"2:1=Durand", "3:1=Martin"}, ""},
      {&workbook, document::DocumentKind::excel, 1, 1, 1000, V{"5:2=Durand"}, ""},
      {&workbook, document::DocumentKind::excel, 0, 3, 2, V{}, ""},
      {&workbook, document::DocumentKind::excel, 2, 1, 10, V{}, "Onglet introuvable"},
      {&workbook, document::DocumentKind::excel, UINT32_MAX, 1, 10, V{}, "Onglet introuvable"},
      {&word, document::DocumentKind::word, 0, 1, 10, V{}, "Classeur Excel attendu."},
      {&csv, document::DocumentKind::delimited, 0, 1, 2,
       V{"1:1=PK", "1:2=Nom", "2:1=1", "2:2=Durand"}, ""},
      {&csv, document::DocumentKind::delimited, 7, 3, 3, V{"3:1=2", "3:2=Martin"}, ""},
      {&csv, document::DocumentKind::excel, 0, 1, 10, V{},
       "Ce fichier n'est pas un document Office valide (archive illisible). S'il est protégé par "
       "un mot de passe, retirez la protection puis réessayez."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " sheet " + std::to_string(c.sheet));
    const auto page = sheet_page(*c.bytes, c.kind, c.sheet, c.first, c.last);
    if (c.error.empty()) {
      ASSERT_TRUE(page.has_value()) << page.error();
      EXPECT_EQ(cells_of(page), c.cells);
    } else {
      ASSERT_FALSE(page.has_value());
      EXPECT_EQ(page.error(), c.error);
    }
  }
}

}  // namespace
}  // namespace zephane::office
