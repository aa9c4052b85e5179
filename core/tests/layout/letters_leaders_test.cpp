// Dot leaders lead from a form's label to its value: their dots are no words and take no
// part in the line's spacing, a space parts them from the words on both sides however close
// the value is set, and a line with a leader is a line of its own. Three dots are an ellipsis.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

constexpr float size = 11;

// A form's line: `label`, then `dots` dots from `gap` em after it, each `step` em past the
// one before it (TeX's \dotfill sets one to 0.44 em, a typist one to 0.28 em or, with a
// space, 0.56 em), then `value` `gap` em after the last, each drawn glyph by glyph, no
// glyph for a space.
void form_line(Page& page, float y, const std::string& label, int dots, float step, float gap,
               const std::string& value) {
  page.text({{56, y, label}});
  float x = page.pen() + gap * size;
  for (int k = 0; k < dots; ++k, x += step * size) page.text({{x, y, "."}});
  page.text({{x - step * size + 0.28f * size + gap * size, y, value}});
}

TEST(Letters, DotLeadersPartALabelFromItsValue) {
  struct Case {
    const char* name;
    int dots;
    float step, gap;
    std::string text;
  };
  const Case cases[] = {
      {"TeX's dotfill", 40, 0.44f, 0.3f,
       "Nom d’usage " + std::string(40, '.') + " LE GALL-KERMARREC"},
      {"typed, spaces between", 12, 0.56f, 0.28f,
       "Nom d’usage " + std::string(12, '.') + " LE GALL-KERMARREC"},
      {"typed close, the value set right after", 12, 0.28f, 0.0f,
       "Nom d’usage " + std::string(12, '.') + " LE GALL-KERMARREC"},
      {"an ellipsis", 3, 0.28f, 0.0f, "Nom d’usage...LE GALL-KERMARREC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(size);
    form_line(page, 700, "Nom d’usage", c.dots, c.step, c.gap, "LE GALL-KERMARREC");
    EXPECT_EQ(page.read(), c.text);
  }
}

// The value of a line with a leader is whole: it is neither wrapped onto the next line nor
// continued by it, as full as the line is.
TEST(Letters, ALineWithALeaderIsALineOfItsOwn) {
  Page page(size);
  form_line(page, 700, "Adresse", 30, 0.44f, 0.3f, "8 rue des Lilas");
  form_line(page, 686, "Téléphone", 27, 0.44f, 0.3f, "06 71 23 45 98");
  page.lines(56, 672, 14, {"Fait à Quimper, le 2 octobre 2023."});
  const std::string read = page.read();
  EXPECT_NE(read.find(" 8 rue des Lilas\nTéléphone "), std::string::npos) << read;
  EXPECT_NE(read.find(" 06 71 23 45 98\nFait à"), std::string::npos) << read;
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
