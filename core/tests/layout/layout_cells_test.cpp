// A table whose cells are drawn with their borders: each cell is read whole, its lines
// wrapping inside its borders, a cell before the next cell of its row, whatever the cells
// beside it hold (a value a line, a value wrapped over several lines), however high its text
// stands in its row and however close to its borders, and however short its other lines. A
// table whose borders run around it and between its columns only shows its rows by its
// columns of values.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "layout_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

constexpr float step = 11.6f;    // between the lines of a cell
constexpr float padding = 3.5f;  // between a cell's borders and its text

enum class Borders {
  every_cell,           // a word processor's table
  under_the_last_line,  // a spreadsheet's: each row just tall enough for its lines
  outside_and_columns,  // around the table and between its columns only
};

struct Table {
  const char* name;
  std::vector<float> widths;                   // of the columns, from x = 56
  std::vector<std::vector<std::string>> rows;  // each cell's text, wrapped in its column
  Borders borders = Borders::every_cell;
  bool middle = false;  // each cell's text in the middle of its row, else at its top
};

// The table drawn as its producer draws it, cell after cell of each row, each row as tall as
// its tallest cell.
Page drawn(const Table& table) {
  Page page;
  std::vector<float> xs = {56};
  for (const float w : table.widths) xs.push_back(xs.back() + w);
  float top = 760;
  std::vector<float> ys = {top};
  for (const std::vector<std::string>& row : table.rows) {
    std::size_t lines = 1;
    for (std::size_t c = 0; c < row.size(); ++c) {
      lines = std::max(lines, page.wrapped(table.widths[c] - 2 * padding, row[c]).size());
    }
    for (std::size_t c = 0; c < row.size(); ++c) {
      const float width = table.widths[c] - 2 * padding;
      const std::size_t own = page.wrapped(width, row[c]).size();
      const float lower = table.middle ? static_cast<float>(lines - own) * step / 2 : 0;
      page.paragraph(xs[c] + padding, top - padding - 8 - lower, width, step, row[c]);
    }
    const float last_line = top - padding - 8 - static_cast<float>(lines - 1) * step;
    top = table.borders == Borders::under_the_last_line ? last_line - 0.9f
                                                        : last_line - 3.6f - padding;
    ys.push_back(top);
  }
  for (const float x : xs) page.rule(x, ys.back(), x + 0.75f, ys.front() + 0.75f);
  for (std::size_t r = 0; r < ys.size(); ++r) {
    if (table.borders == Borders::outside_and_columns && r > 0 && r + 1 < ys.size()) continue;
    page.rule(xs.front(), ys[r], xs.back() + 0.75f, ys[r] + 0.75f);
  }
  return page;
}

std::string cell_by_cell(const Table& table) {
  std::string out;
  for (const std::vector<std::string>& row : table.rows) {
    for (const std::string& cell : row) out += (out.empty() ? "" : "\n") + cell;
  }
  return out;
}

const Table tenants = {
    "names, addresses, telephones and IBANs that wrap over two to four lines",
    {96, 79, 57, 96, 150},
    {{"Nom", "Adresse", "Téléphone", "IBAN", "Observations"},
     {"Mme Nolwenn Le Dantec", "7 impasse des Lavandières 29000 Quimper", "02 98 55 41 17",
      "FR76 3000 4028 3700 0100 0945 313",
      "Locataire principale depuis le printemps, loyer réglé par virement."},
     {"M. Yannick Guillou", "18 rue Jean Jaurès 56100 Lorient", "06 12 47 80 31",
      "FR76 1027 8360 1900 0211 7860 531", "Garant solidaire, joignable en soirée."},
     {"M. Paul Roux", "3 rue Vauban", "néant", "en attente", "Sans garant."}}};

TEST(LayoutCells, ABorderedCellIsReadWholeBeforeTheNextCellOfItsRow) {
  Table middle = tenants;
  middle.name = "each cell's text in the middle of its row";
  middle.middle = true;
  Table spreadsheet = tenants;
  spreadsheet.name = "borders right under the last line of each row";
  spreadsheet.borders = Borders::under_the_last_line;
  const Table tables[] = {
      tenants,
      {"a cell of two values, one a line, beside cells that wrap",
       {96, 79, 96},
       {{"Nom", "Adresse", "Téléphones"},
        {"Mme Nolwenn Le Dantec", "7 impasse des Lavandières 29000 Quimper",
         "02 98 55 41 17\n06 12 47 80 31"}}},
      middle,
      spreadsheet,
  };
  for (const Table& table : tables) {
    SCOPED_TRACE(table.name);
    const Page page = drawn(table);
    EXPECT_EQ(page.read(), cell_by_cell(table));
    // As OCR gives them: the recognised lines from the top, the host's own order.
    Page placed = page;
    EXPECT_EQ(placed.placed_by_host().read(), cell_by_cell(table));
  }
}

// Rows that no rule parts: each cell is still read whole, and no line of a row goes on into
// the next one.
TEST(LayoutCells, ATableDrawnWithoutItsRowsShowsThemByItsColumns) {
  const Table table = {
      "",
      {96, 62, 96},
      {{"Patient", "Né(e) le", "Adresse"},
       {"Mme Jacqueline Le Roux-Kerbrat", "14/03/1942", "8 rue du Général de Gaulle 22300 Lannion"},
       {"M. Albert Le Guével", "02/11/1938", "15 chemin de Kerbiquet 56000 Vannes"},
       {"Mme Odile Thomas", "27/06/1951", "2 allée des Bruyères 22700 Perros"}},
      Borders::outside_and_columns};
  for (const bool by_host : {false, true}) {
    SCOPED_TRACE(by_host ? "placed by the host" : "as drawn");
    Page page = drawn(table);
    if (by_host) page.placed_by_host();
    std::vector<std::string> lines;
    std::istringstream read(page.read());
    for (std::string line; std::getline(read, line);) lines.push_back(line);
    for (const std::vector<std::string>& row : table.rows) {
      for (const std::string& cell : row) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), cell), lines.end()) << cell;
      }
    }
  }
}

// Cards side by side, two a row, each in a border of its own, as an HTML printer lays out a
// flex box: each line of a card is its own (a name over its job, an e-mail over a street),
// a name cut at its hyphen goes on, and the cards are read row by row.
TEST(LayoutCells, CardsAreReadWholeRowByRow) {
  struct Card {
    float left, top;
    std::vector<float> bases;
    std::vector<std::string> lines;
  };
  const std::vector<Card> cards = {
      {57.8f,
       719.3f,
       {697.1f, 683.5f, 662.9f, 649.4f, 635.9f},
       {"Mme Anne Le Bris", "Secrétaire", "anne.lebris@exemple.fr", "12 rue des Lilas",
        "29000 Quimper"}},
      {230,
       719.3f,
       {697.1f, 683.5f, 662.9f, 649.4f, 635.9f},
       {"M. Erwan Kerdraon", "Comptable", "erwan.kerdraon@exemple.fr", "5 place Saint-Corentin",
        "29000 Quimper"}},
      {57.8f,
       609.9f,
       {588.4f, 573.6f, 560, 539.4f, 525.9f, 512.4f},
       {"Mme Nolwenn Guillou-", "Kerhervé", "Assistante de direction",
        "nolwenn.guillou@exemple.bzh", "27 chemin de Kerlagatu", "29000 Quimper"}},
      {230,
       609.9f,
       {588.4f, 574.8f, 554.3f, 540.8f, 527.3f},
       {"M. Yann Le Meur", "Archiviste", "yann.lemeur@orange.fr", "8 rue du Frugy",
        "29000 Quimper"}}};
  Page page;
  for (const Card& card : cards) {
    for (std::size_t k = 0; k < card.lines.size(); ++k) {
      page.text({{card.left + 10, card.bases[k], card.lines[k]}});
    }
    const float bottom = card.bases.back() - 9.5f, right = card.left + 160;
    page.rule(card.left, bottom, right, bottom + 0.75f)
        .rule(card.left, card.top - 0.75f, right, card.top)
        .rule(card.left, bottom, card.left + 0.75f, card.top)
        .rule(right - 0.75f, bottom, right, card.top);
  }
  EXPECT_EQ(page.read(),
            "Mme Anne Le Bris\nSecrétaire\nanne.lebris@exemple.fr\n12 rue des Lilas\n29000 "
            "Quimper\nM. Erwan Kerdraon\nComptable\nerwan.kerdraon@exemple.fr\n5 place "
            "Saint-Corentin\n29000 Quimper\nMme Nolwenn Guillou-Kerhervé\nAssistante de "
            "direction\nnolwenn.guillou@exemple.bzh\n27 chemin de Kerlagatu\n29000 Quimper\nM. "
            "Yann Le Meur\nArchiviste\nyann.lemeur@orange.fr\n8 rue du Frugy\n29000 Quimper");
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
