// Tables without side rules, as TeX, a word processor or a listing print them: a column's
// widest line wraps where the next column starts however far it passes the others, a line
// that runs into the next column goes on where it was cut, a narrow column's text never runs
// on across the start of the next row, and a column's left edge parts its gap from far down
// the table, where its rows are many lines tall.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "layout_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

std::vector<std::string> lines_of(const std::string& read) {
  std::vector<std::string> lines;
  std::istringstream in(read);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each of `cells` is a line of the page as it is read, with no word of another.
void expect_cells(const std::string& read, const std::vector<std::string>& cells) {
  const std::vector<std::string> lines = lines_of(read);
  for (const std::string& cell : cells) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), cell), lines.end())
        << "[" << cell << "] is no line of\n"
        << read;
  }
}

// A table laid out as TeX lays out a tabular: each cell's text wrapped in its column, a row
// starting right under the tallest cell of the row above, `gutter` between the columns; a
// row whose last column runs past it keeps its words there, as TeX lets them.
struct Table {
  std::vector<float> widths;
  std::vector<std::vector<std::string>> rows;
  float gutter = 12;
};

constexpr float step = 13.5f;

Page laid_out(const Table& table) {
  Page page;
  float y = 700;
  for (const std::vector<std::string>& row : table.rows) {
    float x = 60;
    std::size_t tallest = 1;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::vector<std::string> lines = page.wrapped(table.widths[c], row[c]);
      page.lines(x, y, step, lines);
      tallest = std::max(tallest, lines.size());
      x += table.widths[c] + table.gutter;
    }
    y -= step * static_cast<float>(tallest);
  }
  return page;
}

// A column's widest line passes the others by more than an em, yet ends before the next
// column starts: there the next word would not have fitted.
TEST(LayoutTables, AColumnsWidestLineWrapsWhereTheNextColumnStarts) {
  const float names = Page().width_of("Mme Marie-Christine") + 2;
  Page page = laid_out({{names, 150},
                        {{"Mme Marie-Christine Le Bras", "14 rue des Hortensias 29000 Quimper"},
                         {"M. Yann Kerhervé", "3 allée du Moulin Vert 29120 Pont-l'Abbé"},
                         {"Mme Anne Quéméner", "5 quai des Indes 56100 Lorient"}}});
  for (const float y : {673.0f, 646.0f}) page.rule(56, y + 9, 440, y + 9.5f);
  expect_cells(page.read(), {"Mme Marie-Christine Le Bras", "M. Yann Kerhervé",
                             "14 rue des Hortensias 29000 Quimper"});
}

// A listing whose columns a line of dashes draws under their heading, two spaces apart: a
// line that fits the column's dashes with a cell to spare wraps all the same.
TEST(LayoutTables, AListingsColumnIsAsWideAsItsDashes) {
  Page page(10, Face::monospace);
  page.lines(
      23, 771, 11,
      {"Moniteur        Adresse", "--------------  -------------------",
       "Mme Marie-      14 rue des", "Christine Le    Hortensias 29950", "Bras            Bénodet",
       "Mme Anne-       5 quai des Indes", "Sophie          56100 Lorient", "Quéméner"});
  const std::string read = page.read();
  EXPECT_NE(read.find("Mme Marie-Christine Le Bras"), std::string::npos) << read;
  EXPECT_NE(read.find("Mme Anne-Sophie Quéméner"), std::string::npos) << read;
}

// TeX lets a word longer than its column run over the next one: it goes on in its own
// column where it was cut, and the next column's value stays whole.
TEST(LayoutTables, ALineThatRunsIntoTheNextColumnGoesOnWhereItWasCut) {
  Page page;
  const std::vector<std::string> address =
      page.wrapped(75, "22 boulevard de la Liberté 35000 Rennes");
  const float email = 127 + 75 + 12, nir = email + 100 + 12;
  page.lines(60, 700, step, page.wrapped(55, "Mme Soizic Trégouët"))
      .lines(127, 700, step, address)
      .lines(email, 700, step, {"soizic.tregouet@association-", "exemple.org"})
      .text({{nir, 700, "2 91 03 35 238 117 09"}});
  ASSERT_GT(email + page.width_of("soizic.tregouet@association-"), nir);
  expect_cells(page.read(), {"22 boulevard de la Liberté 35000 Rennes",
                             "soizic.tregouet@association-exemple.org", "2 91 03 35 238 117 09"});
}

// Rows one right under the other, with no rule between them: where the next row's name,
// e-mail and telephone start, the address above has ended.
TEST(LayoutTables, ANarrowColumnsTextEndsWhereTheNextRowsCellsStart) {
  const Page page =
      laid_out({{70, 80, 130, 70},
                {{"M. Goulven Le Bihan", "7 rue des Trois Frères Le Roy 29000 Quimper",
                  "goulven.lebihan@orange.fr", "02 98 90 47 61"},
                 {"Mme Soizic Trégouët", "22 boulevard de la Liberté 35000 Rennes",
                  "soizic.tregouet@exemple.fr", "02 98 44 12 30"}}});
  expect_cells(page.read(), {"7 rue des Trois Frères Le Roy 29000 Quimper",
                             "22 boulevard de la Liberté 35000 Rennes", "goulven.lebihan@orange.fr",
                             "soizic.tregouet@exemple.fr"});
}

// The same in a listing aligned by spaces, whose e-mails wrap in their column.
TEST(LayoutTables, AListingsEmailEndsWhereTheNextRowStarts) {
  Page page(10, Face::monospace);
  page.lines(23, 771, 11,
             {"Moniteur        Adresse              Courriel          Portable",
              "--------------  -------------------  ----------------  ----------",
              "Mme Marie-      14 rue des           marie-christine.  0612457801",
              "Christine Le    Hortensias 29950     lebras@exemple.f",
              "Bras            Bénodet              r",
              "M. Jean-        3 allée du Moulin    jb.kerherve@oran  0745127788",
              "Baptiste        Vert 29120           ge.fr"});
  const std::string read = page.read();
  for (const char* whole :
       {"marie-christine.lebras@exemple.fr", "jb.kerherve@orange.fr", "M. Jean-Baptiste"}) {
    EXPECT_NE(read.find(whole), std::string::npos) << whole << " in\n" << read;
  }
  EXPECT_EQ(read.find("rjb"), std::string::npos) << read;
}

// A table whose cells stand in the middle of their rows and whose last column wraps over
// four lines: the second column's left edge, shared by the rows above, parts the last name
// from the place beside it, an em away, three rows down.
TEST(LayoutTables, AColumnsLeftEdgePartsItsGapFarDownTheTable) {
  const float places = 69 + Page().width_of("M. Corentin Le Saout") + 12;
  Page page;
  page.lines(69, 642, 12.2f, {"Mme Gwenaëlle", "Le Goff-Kerbrat"})
      .text({{places, 636, "Centre-ville"}})
      .lines(379, 654, 12.2f,
             {"Propreté des rues,", "stationnement, animation", "des marchés du mercredi",
              "et du samedi"})
      .text({{69, 597, "M. Yves Le Berre"}, {places, 597, "Kerfeunteun"}, {379, 597, "Voirie"}})
      .lines(69, 564, 12.2f, {"Mme Annaïg", "Prigent-Morvan"})
      .text({{places, 558, "Penhars"}})
      .lines(379, 576, 12.2f,
             {"Jardins partagés, écoles,", "transport scolaire et", "restauration collective",
              "des écoles"})
      .text({{69, 519, "M. Corentin Le Saout"},
             {places, 519, "Ergué-Armel"},
             {379, 519, "Sécurité routière"}});
  for (const float y : {612.0f, 585.0f, 531.0f}) page.rule(62, y, 520, y + 0.5f);
  expect_cells(page.read(), {"M. Corentin Le Saout", "Ergué-Armel", "M. Yves Le Berre"});
}

// An HTML table whose cells are padded, an em and a half apart: a name's last word, short,
// would have fitted before the next column starts, but not within the widest line of its
// column, and the text above it wraps.
TEST(LayoutTables, APaddedColumnsTextGoesOnPastAShortLastWord) {
  constexpr float line = 11.6f, address = 168, email = 264, telephone = 410;
  Page page;
  page.lines(76, 670, line, {"Mme Marie-", "Armelle", "Kerhervé-Le", "Gall"})
      .lines(address, 670, line, {"14 rue des", "Hortensias 29000", "Quimper"})
      .lines(email, 670, line, {"marie-", "armelle.kerherve@exemple.fr"})
      .lines(telephone, 670, line, {"02 98 95", "14 22"})
      .lines(76, 610, line, {"M. Jean-", "Christophe", "Quéméner"})
      .lines(address, 610, line, {"3 allée du Moulin", "Vert 29120 Pont-", "l'Abbé"})
      .lines(email, 610, line, {"jc.quemener@association-", "exemple.org"})
      .lines(telephone, 610, line, {"06 12 47", "80 31"})
      .lines(76, 561, line, {"Mme Rozenn Le", "Guen"})
      .lines(address, 561, line, {"22 boulevard de la", "Liberté 35000", "Rennes"})
      .text({{email, 561, "rozenn.lefloch@orange.fr"}})
      .lines(telephone, 561, line, {"07 81 15", "26 49"});
  expect_cells(page.read(), {"Mme Marie-Armelle Kerhervé-Le Gall", "M. Jean-Christophe Quéméner",
                             "Mme Rozenn Le Guen", "3 allée du Moulin Vert 29120 Pont-l'Abbé",
                             "jc.quemener@association-exemple.org", "02 98 95 14 22"});
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
