// Filled bands bound a table's rows where they run under the whole of a row's cells (zebra
// rows, shaded cells): a cell that wraps inside its band reads whole, and the next band's cell
// stays its own. A band behind a word (a highlight) leaves its paragraph whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

TEST(LayoutBands, ABandBoundsTheRowsItRunsUnder) {
  Page page;
  // Three rows of two cells, the second on a shaded band; names wrap in their cells.
  page.band(70, 679.5f, 330, 693);
  page.text({{72, 708, "Mme Nolwenn Le"},
             {172, 708, "7 impasse des"},
             {72, 697, "Dantec"},
             {172, 697, "Lavandières"},
             {72, 684, "M. Paul Kervarec"},
             {172, 684, "12 rue du Port"},
             {72, 671, "Mme Armelle Le"},
             {172, 671, "5 place de l'Église"},
             {72, 660, "Gall"}});
  EXPECT_EQ(page.read(),
            "Mme Nolwenn Le Dantec\n7 impasse des Lavandières\nM. Paul Kervarec\n12 rue du "
            "Port\nMme Armelle Le Gall\n5 place de l'Église");
}

TEST(LayoutBands, AHighlightedWordLeavesItsParagraphAsItReads) {
  const std::vector<std::string> lines = {
      "Le tribunal entend ensuite le témoin cité par la défense, Maître Claire",
      "Vidal, avocate au barreau de Quimper, qui confirme avoir reçu le courrier",
      "du cabinet le lundi suivant et en avoir aussitôt informé sa cliente."};
  Page plain;
  plain.sized(595, 842).lines(72, 700, 14, lines);
  Page highlighted = plain;
  const float left = 72 + plain.width_of("Vidal, avocate au ");
  highlighted.band(left, 684, left + plain.width_of("barreau"), 697);
  EXPECT_EQ(highlighted.read(), plain.read());
  EXPECT_NE(plain.read().find("Claire Vidal"), std::string::npos);
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
