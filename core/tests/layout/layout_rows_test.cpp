// A column of short values beside another, one value a line, is a column of rows: read row by
// row with the column beside it, never one flow whose lines glue ("04/06/198119/10/1973").
// Line numbers in a margin count the lines beside them and leave their paragraph whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

const std::vector<std::string> names = {"M. Paul LEROUX",  "Mme Anne VIDAL",
                                        "M. Yves CARADEC", "Mme Rozenn TANGUY",
                                        "M. Loïc BERNARD", "Mme Sophie GUÉGAN"};

struct ValueColumn {
  const char* kind;
  std::vector<std::string> values;
};

const ValueColumn value_columns[] = {
    {"dates", {"04/06/1981", "19/10/1973", "02/03/1990", "27/11/1965", "11/08/1988", "30/01/1979"}},
    {"telephones",
     {"0612345678", "0698765432", "0745127788", "0298123456", "0299887766", "0611223344"}},
    {"spaced telephones",
     {"02 98 44 12 30", "02 97 21 63 05", "06 12 34 56 78", "07 45 12 77 88", "02 99 11 22 33",
      "06 98 76 54 32"}},
    {"e-mails",
     {"paul.leroux@exemple.fr", "anne.vidal@exemple.fr", "yves.caradec@exemple.fr",
      "rozenn.tanguy@exemple.fr", "loic.bernard@exemple.fr", "sophie.guegan@exemple.fr"}},
    {"IBANs",
     {"FR76 3000 6000 0112 3456 7890 189", "FR56 1010 7001 1800 0123 4567 891",
      "FR81 1558 9297 0300 0123 4560 178", "FR13 1790 6000 3200 0123 4567 842",
      "FR36 1470 7000 0100 1234 5678 901", "FR1420041010050500013M02606"}},
    {"postcodes", {"29300", "29800", "29270", "29100", "29120", "35000"}},
};

// Names at x = 72 and the values beside them, a gutter of 1.6 em after the longest name,
// left-aligned or right-aligned on the widest value; a rule under each row or none.
Page table(const ValueColumn& column, std::size_t rows, bool right_aligned, bool ruled) {
  Page page;
  float names_end = 0, widest = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    names_end = std::max(names_end, 72 + page.width_of(names[r]));
    widest = std::max(widest, page.width_of(column.values[r]));
  }
  const float values_at = names_end + 16;
  for (std::size_t r = 0; r < rows; ++r) {
    const float y = 700 - 14.0f * static_cast<float>(r);
    const std::string& value = column.values[r];
    const float x = right_aligned ? values_at + widest - page.width_of(value) : values_at;
    page.text({{72, y, names[r]}, {x, y, value}});
    if (ruled) page.rule(72, y - 4, values_at + widest, y - 3.25f);
  }
  return page;
}

std::string row_by_row(const ValueColumn& column, std::size_t rows) {
  std::string out;
  for (std::size_t r = 0; r < rows; ++r) {
    out += (r > 0 ? "\n" : "") + names[r] + "\n" + column.values[r];
  }
  return out;
}

TEST(LayoutRows, ValuesBesideNamesAreReadRowByRow) {
  for (const ValueColumn& column : value_columns) {
    for (const std::size_t rows : {2u, 3u, 6u}) {
      for (const bool right_aligned : {false, true}) {
        for (const bool ruled : {false, true}) {
          SCOPED_TRACE(std::string(column.kind) + ", " + std::to_string(rows) + " rows" +
                       (right_aligned ? ", right-aligned" : "") + (ruled ? ", ruled" : ""));
          const Page page = table(column, rows, right_aligned, ruled);
          EXPECT_EQ(page.read(), row_by_row(column, rows));
          // As OCR gives them: the recognised lines in order, the host's own.
          Page placed = page;
          EXPECT_EQ(placed.placed_by_host().read(), row_by_row(column, rows));
        }
      }
    }
  }
}

// Two paragraphs of lines that fill the column, with the lines' numbers in the margin,
// every line or every fifth: each number is a line of its own, each paragraph reads whole; a
// lone number is read after the column it stands beside.
TEST(LayoutRows, LineNumbersInAMarginLeaveTheirParagraphsWhole) {
  const std::vector<std::string> lines = {
      "Le tribunal entend ensuite le témoin cité par la défense, Maître Claire",
      "Vidal, avocate au barreau de Quimper, qui confirme avoir reçu le courrier",
      "du cabinet le lundi suivant et en avoir aussitôt informé sa cliente.",
      "Le président rappelle les termes de la convention signée entre les parties,",
      "puis invite chacune à présenter ses observations sur le montant demandé",
      "par Madame Nolwenn Le Dantec au titre des frais de son déménagement."};
  const std::string first = lines[0] + " " + lines[1] + " " + lines[2];
  const std::string second = lines[3] + " " + lines[4] + " " + lines[5];
  struct Case {
    std::size_t every;
    float gutter;  // between the numbers and the text
    std::string text;
  };
  const Case cases[] = {
      {1, 12, "1\n2\n3\n" + first + "\n4\n5\n6\n" + second},
      {1, 24, "1\n2\n3\n" + first + "\n4\n5\n6\n" + second},
      {5, 12, first + "\n" + second + "\n5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.every) + ", " + std::to_string(c.gutter));
    Page page;
    page.sized(595, 842);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const float y = 700 - 14.0f * static_cast<float>(i);
      if ((i + 1) % c.every == 0) {
        const std::string number = std::to_string(i + 1);
        page.text({{72 - c.gutter - page.width_of(number), y, number}});
      }
      page.text({{72, y, lines[i]}});
    }
    EXPECT_EQ(page.read(), c.text);
  }
}

// A form's choices, one code a line beside what each stands for, and the field labels that
// open their lines; a lower-case word before a colon goes on its sentence.
TEST(LayoutRows, ChoicesAndFieldLabelsKeepTheirLines) {
  struct Case {
    std::vector<std::string> left, right;
    std::string text;
  };
  const Case cases[] = {
      {{"r1-a", "r1-b", "r1-c"},
       {"Célibataire", "Marié(e)", "Pacsé(e)"},
       "r1-a\nCélibataire\nr1-b\nMarié(e)\nr1-c\nPacsé(e)"},
      {{"Votre interlocuteur pour les", "permanences : Maître Ronan", "Le Cornec, associé"},
       {"Lettre d'information"},
       "Votre interlocuteur pour les permanences : Maître Ronan Le Cornec, associé\nLettre "
       "d'information"},
      {{"Votre interlocuteur pour les", "Courriel : ronan@exemple.fr", "Tél. : 02 98 00 11 22"},
       {"Lettre d'information"},
       "Votre interlocuteur pour les\nCourriel : ronan@exemple.fr\nTél. : 02 98 00 11 "
       "22\nLettre d'information"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Page page;
    page.lines(72, 700, 12, c.left);
    float bound = 0;
    for (const std::string& line : c.left) bound = std::max(bound, 72 + page.width_of(line));
    page.lines(bound + 12, 700, 12, c.right);
    EXPECT_EQ(page.read(), c.text);
  }
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
