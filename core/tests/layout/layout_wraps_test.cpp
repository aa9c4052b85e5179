// Where a line of a cell wraps onto the next one: where the next line's first word would not
// have fitted with a space as wide as the lines' own, and, for a word alone on its line that
// fills its cell to the last letter, with no space at all where the two pieces make one value
// (digits, an address), with one where the word fills its column as it is. A word too long
// for a column without borders runs past its other lines and goes on only where it was cut.
// In a table of one row without borders, the last cell's lines wrap as the line above them
// did, and a paragraph right under the table is none of them. A value cut short (a date after
// its separator, an e-mail before its "@") goes on; a whole date under a number does not.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

constexpr float padding = 3.5f;

// The lines in a cell with its borders, its text up to `text_width` points wide.
Page cell(const std::vector<std::string>& lines, float text_width) {
  Page page;
  const float left = 56, text = left + 0.75f + padding, right = text + text_width + padding;
  page.lines(text, 700, 12, lines);
  page.rule(left, 660, left + 0.75f, 712).rule(right, 660, right + 0.75f, 712);
  page.rule(left, 711.25f, right + 0.75f, 712).rule(left, 660, right + 0.75f, 660.75f);
  return page;
}

TEST(LayoutWraps, ALineWrapsWhereTheNextWordWouldNotHaveFittedWithTheLinesOwnSpace) {
  struct Case {
    std::vector<std::string> lines;
    std::string fitting;  // the line and the next word, too long by 0.4 points
    std::string text;
  };
  const Case cases[] = {
      {{"5 quai des", "Indes 56100", "Lorient"},
       "5 quai des Indes",
       "5 quai des Indes 56100 Lorient"},
      {{"4 square de la", "Motte-Brûlon", "35700 Rennes"},
       "Motte-Brûlon 35700",
       "4 square de la Motte-Brûlon 35700 Rennes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const float width = Page().width_of(c.fitting) - 0.4f;
    EXPECT_EQ(cell(c.lines, width).read(), c.text);
  }
}

TEST(LayoutWraps, AWordThatFillsItsCellGoesOnAsOneValueOrAsTheNextWord) {
  struct Case {
    std::vector<std::string> lines;
    std::string text;
  };
  const Case cases[] = {
      {{"gwenola.carade", "c@orange.fr"}, "gwenola.caradec@orange.fr"},
      {{"annaig.le", "moigne@", "exemple.", "bzh"}, "annaig.lemoigne@exemple.bzh"},
      {{"FR7630004028", "370001000945", "313"}, "FR7630004028370001000945313"},
      {{"Pansement", "et prise de", "sang."}, "Pansement et prise de sang."},
      {{"Kerlagatu", "29000 Quimper"}, "Kerlagatu 29000 Quimper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float width = 0;  // the widest line but the last fills the cell
    for (std::size_t i = 0; i + 1 < c.lines.size(); ++i) {
      width = std::max(width, Page().width_of(c.lines[i]));
    }
    EXPECT_EQ(cell(c.lines, width).read(), c.text);
  }
}

// A value cut where it ran out of room goes on whatever the next line holds: a date after its
// separator, an e-mail before its "@". A whole date under a word of digits is a value of its
// own, even where the word ends at the margin and the date would not have fitted after it.
TEST(LayoutWraps, AValueCutShortGoesOnAndAWholeValueStandsAlone) {
  struct Case {
    std::vector<std::string> lines;
    std::string text;
  };
  const Case in_cells[] = {
      {{"02/09/", "2015"}, "02/09/2015"},
      {{"armelle.", "kermarrec@exemple.fr"}, "armelle.kermarrec@exemple.fr"},
      {{"annesophie.quem", "ener@free.fr"}, "annesophie.quemener@free.fr"},
  };
  for (const Case& c : in_cells) {
    SCOPED_TRACE(c.text);
    // The cell is as wide as its first line and a letter.
    EXPECT_EQ(cell(c.lines, Page().width_of(c.lines[0] + "e")).read(), c.text);
  }
  Page page(14);
  page.sized(595, 842).text({{70, 760, "Mme Lucie Gourvennec"}});
  float y = 736;
  for (const std::string text : {"Numéro de dossier et date de dépôt", "K00012345", "23/04/2011"}) {
    page.text({{525 - page.width_of(text), y, text}});
    y -= 24;
  }
  EXPECT_EQ(page.read(),
            "Mme Lucie Gourvennec\nNuméro de dossier et date de dépôt\nK00012345\n23/04/2011");
}

TEST(LayoutWraps, AWordTooLongForItsColumnGoesOnOnlyWhereItWasCut) {
  struct Case {
    std::vector<std::string> last;  // the line that runs past the column, and the next one
    std::string text;               // the column as it is read
  };
  const Case cases[] = {
      {{"voirie.services@mairie", "-exemple.fr."},
       "techniques, à voirie.services@mairie-exemple.fr."},
      {{"voirie.services@mairie.fr", "Merci."}, "techniques, à voirie.services@mairie.fr\nMerci."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Page page(14);
    const std::vector<std::string> left = {"Les permanences ont", "lieu le samedi matin",
                                           "à la mairie annexe,", "avec Mme Soizic"};
    std::vector<std::string> right = {"écrire à M. Goulven", "Tanguy, services", "techniques, à"};
    right.insert(right.end(), c.last.begin(), c.last.end());
    page.lines(56, 700, 16.4f, left).lines(56 + page.width_of(left[1]) + 20, 700, 16.4f, right);
    const std::string read = page.read();
    EXPECT_NE(read.find(c.text), std::string::npos) << read;
  }
}

TEST(LayoutWraps, TheLastCellOfATableOfOneRowIsReadWhole) {
  struct Case {
    const char* name;
    std::vector<std::string> cell;  // the last cell's lines
    bool paragraph_under;           // a paragraph starts a line under the table
    std::string whole;
  };
  const Case cases[] = {
      {"an e-mail over two lines, the phone's gap over the second",
       {"yannick.lebihan@", "mairie-exemple.fr"},
       false,
       "yannick.lebihan@mairie-exemple.fr"},
      {"an address whose widest line is its second",
       {"7 impasse des", "Lavandières 29000", "Quimper"},
       false,
       "7 impasse des Lavandières 29000 Quimper"},
      {"an address over two lines, a paragraph under it",
       {"9 rue du Général", "Leclerc 56000 Vannes"},
       true,
       "9 rue du Général Leclerc 56000 Vannes"},
  };
  const std::string paragraph = "Les comptes rendus sont affichés en mairie chaque fin de mois.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(10);
    // The telephone ends 1.9 em before the last cell: a gap as wide as a gutter.
    page.text({{72, 700, "M. Yannick Le Bihan"}, {202, 700, "02 98 64 17 30"}});
    page.lines(287, 700, 11.3f, c.cell);
    if (c.paragraph_under) {
      page.text({{64, 700 - 11.3f * static_cast<float>(c.cell.size()) - 5.9f, paragraph}});
    }
    const std::string read = page.read();
    const std::string expected = "M. Yannick Le Bihan 02 98 64 17 30\n" + c.whole +
                                 (c.paragraph_under ? "\n" + paragraph : "");
    EXPECT_EQ(read, expected);
  }
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
