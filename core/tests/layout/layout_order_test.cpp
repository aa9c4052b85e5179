// The page read region by region: blocks side by side each whole, a table row by row when its
// rows show, a cell whole before the next cell of its row however the page drew them, and the
// spaces that pad a listing's columns after the cell they pad.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

const std::vector<Placed> sender = {
    {72, 700, "Cabinet du Port"}, {72, 688, "4 quai de l'Odet"}, {72, 676, "29000 Quimper"}};
const std::vector<Placed> recipient = {{330, 700, "Madame Nolwenn Le Dantec"},
                                       {330, 688, "7 impasse des Lavandières"},
                                       {330, 676, "29200 Brest"}};

std::vector<Placed> line_by_line(const std::vector<Placed>& a, const std::vector<Placed>& b) {
  std::vector<Placed> out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    out.push_back(a[i]);
    out.push_back(b[i]);
  }
  return out;
}

std::vector<Placed> operator+(std::vector<Placed> a, const std::vector<Placed>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Borders of a table's cells: sides down the xs, rules across the ys.
Page& bordered(Page& page, const std::vector<float>& xs, const std::vector<float>& ys) {
  for (const float x : xs) page.rule(x, ys.back(), x + 0.75f, ys.front());
  for (const float y : ys) page.rule(xs.front(), y, xs.back() + 0.75f, y + 0.75f);
  return page;
}

TEST(LayoutOrder, EachRegionIsReadWhole) {
  struct Case {
    const char* name;
    std::vector<Placed> texts;
    bool borders;
    std::string text;
  };
  const std::string blocks =
      "Cabinet du Port\n4 quai de l'Odet\n29000 Quimper\nMadame Nolwenn Le "
      "Dantec\n7 impasse des Lavandières\n29200 Brest";
  const Case cases[] = {
      {"two blocks side by side", sender + recipient, false, blocks},
      {"the same drawn from the right", recipient + sender, false, blocks},
      // A table's cells drawn line by line across the row, with their borders.
      {"cells drawn interleaved with their text",
       {{73, 700, "Mme Nolwenn Le"},
        {163, 700, "7 impasse des"},
        {73, 688, "Dantec"},
        {163, 688, "Lavandières"}},
       true,
       "Mme Nolwenn Le Dantec\n7 impasse des Lavandières"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    if (c.borders) bordered(page, {70, 160, 240}, {712, 684});
    EXPECT_EQ(page.text(c.texts).read(), c.text);
  }
}

// Rows show where a column holds a value a line, or labels, or where the page drew the
// table row by row; else the columns are read one after the other.
TEST(LayoutOrder, ATableIsReadRowByRowWhenItsRowsShow) {
  const std::vector<Placed> labels = {
      {72, 700, "Nom :"}, {72, 688, "Ville :"}, {72, 676, "Profession :"}};
  const std::vector<Placed> values = {
      {160, 700, "Nolwenn Le Dantec"}, {160, 688, "Quimper"}, {160, 676, "infirmière"}};
  const std::string rows = "Nom :\nNolwenn Le Dantec\nVille :\nQuimper\nProfession :\ninfirmière";
  EXPECT_EQ(Page().text(labels + values).read(), rows);
  EXPECT_EQ(Page().text(line_by_line(labels, values)).placed_by_host().read(), rows);
  EXPECT_EQ(Page().text(line_by_line(sender, recipient)).read(),
            "Cabinet du Port\nMadame Nolwenn Le Dantec\n4 quai de l'Odet\n7 impasse des "
            "Lavandières\n29000 Quimper\n29200 Brest");
}

// The spaces that pad a listing's columns come after the cell they pad, so that a value
// wrapped in its column reads whole.
TEST(LayoutOrder, PaddingComesAfterItsCell) {
  Page page(10, Face::monospace);
  page.text({{72, 700, "nolwenn.ledantec@   0298123456"},
             {72, 688, "exemple.fr"},
             {72, 676, "paul.kervarec@ora   0612345678"},
             {72, 664, "nge.fr"}});
  EXPECT_EQ(page.read(),
            "nolwenn.ledantec@exemple.fr   \n0298123456\npaul.kervarec@orange.fr   \n0612345678");
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
