// Where a gap on a line parts two regions: a gutter that recurs down the page, a gap wider
// than any space, the next word starting where the next column starts on other lines, two
// cells of a listing set in one advance; never a justified line's wide spaces, nor the wide
// spaces of justified cells one over the other across a cell's floor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

struct Case {
  const char* name;
  Face face;
  std::vector<Placed> texts;
  std::string text;
};

TEST(LayoutGaps, AGapPartsRegionsWhereThePageShowsAGutter) {
  const Case cases[] = {
      {"listing with two spaces between its columns",
       Face::monospace,
       {{72, 700, "Mme Nolwenn Le  0298123456"},
        {72, 688, "Dantec"},
        {72, 676, "M. Paul Kerva   0612345678"}},
       "Mme Nolwenn Le Dantec  \n0298123456\nM. Paul Kerva   \n0612345678"},
      {"two spaces in a sentence, once",
       Face::monospace,
       {{72, 700, "Vu le dossier.  Le tribunal"}, {72, 688, "statue."}},
       "Vu le dossier.  Le tribunal\nstatue."},
      // "M. Paul Kervarec" ends 13 points before the next column.
      {"a gap narrower than a gutter, where the next column starts",
       Face::proportional,
       {{72, 700, "Mme Nolwenn"},
        {172, 700, "7 impasse des"},
        {72, 688, "M. Paul Kervarec"},
        {172, 688, "12 rue du Port"},
        {72, 676, "Mme Soizic"},
        {172, 676, "3 allée des Tilleuls"}},
       "Mme Nolwenn\n7 impasse des\nM. Paul Kervarec\n12 rue du Port\nMme Soizic\n3 allée des "
       "Tilleuls"},
      {"one gap wider than any space",
       Face::proportional,
       {{72, 700, "Le preneur : Monsieur Hugo Lenoir"}, {290, 700, "Quimper, le 2 juin"}},
       "Le preneur : Monsieur Hugo Lenoir\nQuimper, le 2 juin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(10, c.face);
    EXPECT_EQ(page.text(c.texts).read(), c.text);
  }
}

// A justified column: each line's spaces alike, however wide, and a line of two words spread
// over the column's width beside them.
TEST(LayoutGaps, AJustifiedLinesSpacesPartNothing) {
  const std::vector<std::vector<std::string>> lines = {{"pour", "toute", "question,", "vous"},
                                                       {"pouvez", "joindre", "Mme"},
                                                       {"Nolwenn", "Quéré,"},
                                                       {"gestionnaire,", "au", "02", "99", "45"},
                                                       {"67", "12", "ou", "par", "écrit."}};
  Page page;
  const float left = 72, right = 232;
  float y = 700;
  for (const std::vector<std::string>& words : lines) {
    float width = 0;
    for (const std::string& w : words) width += page.width_of(w);
    const float space = (right - left - width) / static_cast<float>(words.size() - 1);
    float x = left;
    for (const std::string& w : words) {
      page.text({{x, y, w}});
      x += page.width_of(w) + space;
    }
    y -= 12;
  }
  EXPECT_EQ(page.read(),
            "pour toute question, vous pouvez joindre Mme Nolwenn Quéré, gestionnaire, au 02 99 "
            "45 67 12 ou par écrit.");
}

// Justified cells of one column, each line spread over the cell's width: the wide spaces of
// two rows that happen to lie one over the other across the floor between the cells are no
// gutter, and each cell reads whole.
TEST(LayoutGaps, JustifiedCellsSpacesPartNothingAcrossTheirFloors) {
  Page page;
  const float left = 73, width = 100, right = left + width;
  const auto justified = [&](float y, const std::string& first, const std::string& last) {
    page.text({{left, y, first}, {right - page.width_of(last), y, last}});
  };
  page.text({{left, 700, "M. Goulven Tanguy,"}});
  justified(686, "délégué", "syndical");
  page.text({{left, 672, "central"}, {182, 700, "Brest"}});
  justified(638, "Madame", "Rozenn");
  page.text({{left, 624, "Guillou, trésorière"}, {left, 610, "adjointe"}, {182, 638, "Morlaix"}});
  for (const float x : {70.0f, right + 3, 260.0f}) page.rule(x, 598, x + 0.75f, 712);
  for (const float y : {598.0f, 650.0f, 711.25f}) page.rule(70, y, 260.75f, y + 0.75f);
  EXPECT_EQ(page.read(),
            "M. Goulven Tanguy, délégué syndical central\nBrest\nMadame Rozenn Guillou, "
            "trésorière adjointe\nMorlaix");
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
