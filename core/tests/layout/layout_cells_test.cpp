// A table whose cells are drawn with their borders: each cell is read whole, its lines
// wrapping inside its borders, a cell before the next cell of its row, whatever the cells
// beside it hold (a value a line, a value wrapped over several lines).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

constexpr float step = 11.6f;    // between the lines of a cell
constexpr float padding = 3.5f;  // between a cell's borders and its text

struct Table {
  std::vector<float> widths;                   // of the columns, from x = 56
  std::vector<std::vector<std::string>> rows;  // each cell's text, wrapped in its column
};

// The table drawn as a word processor draws it, cell after cell of each row with every
// cell's borders, each row as tall as its tallest cell.
Page drawn(const Table& table) {
  Page page;
  std::vector<float> xs = {56};
  for (const float w : table.widths) xs.push_back(xs.back() + w);
  float top = 760;
  std::vector<float> ys = {top};
  for (const std::vector<std::string>& row : table.rows) {
    std::size_t lines = 1;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const float width = table.widths[c] - 2 * padding;
      lines = std::max(lines, page.wrapped(width, row[c]).size());
      page.paragraph(xs[c] + padding, top - padding - 8, width, step, row[c]);
    }
    top -= 2 * padding + static_cast<float>(lines) * step;
    ys.push_back(top);
  }
  for (const float x : xs) page.rule(x, ys.back(), x + 0.75f, ys.front() + 0.75f);
  for (const float y : ys) page.rule(xs.front(), y, xs.back() + 0.75f, y + 0.75f);
  return page;
}

std::string cell_by_cell(const Table& table) {
  std::string out;
  for (const std::vector<std::string>& row : table.rows) {
    for (const std::string& cell : row) out += (out.empty() ? "" : "\n") + cell;
  }
  return out;
}

TEST(LayoutCells, ABorderedCellIsReadWholeBeforeTheNextCellOfItsRow) {
  struct Case {
    const char* name;
    Table table;
  };
  const Case cases[] = {
      {"names, addresses, telephones and IBANs that wrap over two to four lines",
       {{96, 79, 57, 96, 150},
        {{"Nom", "Adresse", "Téléphone", "IBAN", "Observations"},
         {"Mme Nolwenn Le Dantec", "7 impasse des Lavandières 29000 Quimper", "02 98 55 41 17",
          "FR76 3000 4028 3700 0100 0945 313",
          "Locataire principale depuis le printemps, loyer réglé par virement."},
         {"M. Yannick Guillou", "18 rue Jean Jaurès 56100 Lorient", "06 12 47 80 31",
          "FR76 1027 8360 1900 0211 7860 531", "Garant solidaire, joignable en soirée."},
         {"M. Paul Roux", "3 rue Vauban", "néant", "en attente", "Sans garant."}}}},
      {"a cell of two values, one a line, beside cells that wrap",
       {{96, 79, 96},
        {{"Nom", "Adresse", "Téléphones"},
         {"Mme Nolwenn Le Dantec", "7 impasse des Lavandières 29000 Quimper",
          "02 98 55 41 17\n06 12 47 80 31"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Page page = drawn(c.table);
    EXPECT_EQ(page.read(), cell_by_cell(c.table));
    // As OCR gives them: the recognised lines from the top, the host's own order.
    Page placed = page;
    EXPECT_EQ(placed.placed_by_host().read(), cell_by_cell(c.table));
  }
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
