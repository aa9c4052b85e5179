/*
 * Works out, without a PDF engine, where masks go and what is drawn on them. make_mask_items turns
 * redactions and page characters into rectangles, drawn_rect and image_areas widen these,
 * place_label fits a label, and mask_overlay writes the drawing operators. Hand-made characters
 * and a simple width measure keep the expected numbers easy to work out on paper.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/masking/label_layout.h"
#include "pdf/masking/mask_drawing.h"
#include "pdf/masking/mask_geometry.h"

namespace zephane::pdf {
namespace {

using document::ExportMode;
using document::Redaction;

// The box reaches 0.2 of the size below the baseline and 0.8 above it, and is half the size wide:
// at (77, 700) and size 10 it is {77, 698, 82, 708}. The expected masks are derived from these
// figures.
PageChar boxed(const std::string& text, float left, float baseline, float size = 10) {
  PageChar c;
  c.text = text;
  c.box = document::Box{left, baseline - 0.2f * size, left + 0.5f * size, baseline + 0.8f * size};
  c.origin = std::array<float, 2>{left, baseline};
  c.font_size = size;
  return c;
}

// Marked as generated and given neither box nor origin: it fills a place in the character indices
// without covering any area.
PageChar line_end(const std::string& text) {
  PageChar c;
  c.text = text;
  c.generated = true;
  return c;
}

// "Jean" on one line, "Dupont" on the next.
std::vector<PageChar> two_lines() {
  std::vector<PageChar> chars;
  float x = 72;
  // x grows before each letter is placed, so J starts at 77, not 72, and n ends at 97. With the
  // two line ends at 4 and 5, "Dupont" starts at index 6.
  for (const char* c : {"J", "e", "a", "n"}) chars.push_back(boxed(c, x += 5, 700));
  chars.push_back(line_end("\r"));
  chars.push_back(line_end("\n"));
  x = 72;
  for (const char* c : {"D", "u", "p", "o", "n", "t"}) chars.push_back(boxed(c, x += 5, 680));
  return chars;
}

TEST(MaskItems, EachSourceOfARedactionMakesItemsAndItsFirstCarriesTheLabel) {
  // One redaction carries all three kinds of place: a character range, an area and a list of
  // boxes.
  Redaction redaction;
  redaction.char_start = 0;
  redaction.char_end = 12;
  redaction.area = document::Box{10, 10, 50, 30};
  redaction.boxes = {document::Box{100, 100, 140, 110}, document::Box{100, 90, 140, 98}};
  redaction.label = "[PERSONNE_1]";
  Redaction ocr;
  ocr.boxes = {document::Box{200, 200, 220, 210}};
  ocr.label = "[LIEU_1]";

  const std::vector<PageChar> chars = two_lines();
  const std::vector<MaskItem> items =
      make_mask_items(std::vector<Redaction>{redaction, ocr}, chars);
  // The range 0 to 12 splits into one rectangle for each line, anchored at characters 0 and 6. The
  // label is repeated for the range, the area and the boxes, but within one of these it goes on
  // the first rectangle alone. Area and boxes have no anchor character.
  const std::vector<MaskItem> expected = {
      {document::Box{77, 698, 97, 708}, 0, "[PERSONNE_1]"},
      {document::Box{77, 678, 107, 688}, 6, std::nullopt},
      {document::Box{10, 10, 50, 30}, std::nullopt, "[PERSONNE_1]"},
      {document::Box{100, 100, 140, 110}, std::nullopt, "[PERSONNE_1]"},
      {document::Box{100, 90, 140, 98}, std::nullopt, std::nullopt},
      {document::Box{200, 200, 220, 210}, std::nullopt, "[LIEU_1]"},
  };
  EXPECT_EQ(items, expected);
}

// A rectangle anchored to a character grows by 0.5 on each side when drawn, one without an anchor
// by 1.2. Pixels under an anchored one are repainted over 0.6, a little more than is drawn. A box
// with its corners swapped is put in order before it grows; otherwise the margin would shrink it.
TEST(MaskItems, MarginsOfTheDrawnBlocksAndOfTheRepaintedPixels) {
  const MaskItem line{document::Box{10, 700, 90, 712}, 3, std::nullopt};
  const MaskItem zone{document::Box{10, 700, 90, 712}, std::nullopt, std::nullopt};
  const MaskItem reversed{document::Box{90, 712, 10, 700}, std::nullopt, std::nullopt};
  EXPECT_EQ(drawn_rect(line), (document::Box{9.5f, 699.5f, 90.5f, 712.5f}));
  EXPECT_EQ(drawn_rect(zone), (document::Box{8.8f, 698.8f, 91.2f, 713.2f}));
  EXPECT_EQ(drawn_rect(reversed), drawn_rect(zone)) << "the same area";
  EXPECT_EQ(image_areas(std::vector<MaskItem>{line}),
            (std::vector<document::Box>{{9.4f, 699.4f, 90.6f, 712.6f}}));
}

// A measure that makes every character half the size wide.
Result<float> half_em(std::string_view text, float size) {
  // With this measure "[P_1]", five characters at size 12, is 30 wide.
  return static_cast<float>(text.size()) * size * 0.5f;
}

TEST(LabelLayout, PlacesAndSizesTheLabel) {
  // The cases refer to these by index: 0 is ordinary, 1 is vertical, 2 has no size and 3 has no
  // origin.
  std::vector<PageChar> chars = {boxed("D", 72, 700, 12), boxed("V", 300, 400, 12),
                                 boxed("x", 50, 50, 0)};
  chars[1].angle = 90;
  PageChar no_origin = boxed("o", 20, 20, 9);
  no_origin.origin.reset();
  chars.push_back(no_origin);
  struct Case {
    const char* name;
    MaskItem item;
    std::string label;
    LabelPlacement expected;
  };
  // A label must fit its rectangle less 2 along the writing direction. "[PERSONNE_1]" is 72 wide
  // at size 12, and a box 30 wide leaves 28, hence 28 / 72 × 12, about 4.67. Vertical text uses
  // the height instead: 10 less 2 leaves 8 for a label of 18. Zones have no character size to
  // follow: heights of 40, 10 and 5 give 12, 7 and 5. Without an origin the label starts 1 inside
  // the left edge, its baseline 0.35 of the size below the middle.
  const Case cases[] = {
      {"fits at the character's size and origin",
       {document::Box{72, 697, 200, 709}, 0, {}},
       "[P_1]",
       {72, 700, 12, 0}},
      {"too wide: shrinks in proportion",
       {document::Box{72, 697, 102, 709}, 0, {}},
       "[PERSONNE_1]",
       {72, 700, 28.0f / 72 * 12, 0}},
      {"never below 4", {document::Box{72, 697, 74, 709}, 0, {}}, "[PERSONNE_1]", {72, 700, 4, 0}},
      {"vertical text turns the label, which fits along the line",
       {document::Box{290, 400, 302, 500}, 1, {}},
       "[V]",
       {300, 400, 12, 90}},
      {"and shrinks only past the line's length",
       {document::Box{290, 400, 302, 410}, 1, {}},
       "[V]",
       {300, 400, 12 * 8.0f / 18, 90}},
      {"no size: 10", {document::Box{50, 48, 150, 58}, 2, {}}, "[X]", {50, 50, 10, 0}},
      {"no origin: inside the box",
       {document::Box{20, 18, 120, 28}, 3, {}},
       "[O]",
       {21, 23 - 0.35f * 9, 9, 0}},
      {"zone 40 high: 12",
       {document::Box{10, 100, 200, 140}, std::nullopt, {}},
       "[Z]",
       {11, 120 - 0.35f * 12, 12, 0}},
      {"zone 5 high: 5",
       {document::Box{10, 100, 200, 105}, std::nullopt, {}},
       "[Z]",
       {11, 102.5f - 0.35f * 5, 5, 0}},
      {"anchor outside the page: a zone",
       {document::Box{10, 100, 200, 110}, 99, {}},
       "[Z]",
       {11, 105 - 0.35f * 7, 7, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<LabelPlacement> place = place_label(c.item, chars, c.label, half_em);
    ASSERT_TRUE(place);
    EXPECT_FLOAT_EQ(place->x, c.expected.x);
    EXPECT_FLOAT_EQ(place->y, c.expected.y);
    EXPECT_NEAR(place->size, c.expected.size, 1e-4);
    EXPECT_FLOAT_EQ(place->angle, c.expected.angle);
  }
  // A label that cannot be measured cannot be placed, and the measure's own message comes back
  // unchanged.
  const auto broken = [](std::string_view, float) -> Result<float> {
    return fail("police absente");
  };
  EXPECT_EQ(
      place_label({document::Box{0, 0, 10, 10}, std::nullopt, {}}, chars, "[Z]", broken).error(),
      "police absente");
}

TEST(MaskOverlay, BlackBlocksOrLabelledBoxes) {
  const std::vector<PageChar> chars = {boxed("D", 72, 700, 12)};
  // The label holds brackets and a backslash, which have a meaning inside a PDF string. The second
  // rectangle has no label, as for the later lines of a value.
  const std::vector<MaskItem> items = {{document::Box{72, 697, 200, 709}, 0, "[A(1)\\]"},
                                       {document::Box{72, 677, 200, 689}, 0, std::nullopt}};

  // The block drawn is the rectangle widened by 0.5: 72 becomes 71.5 and 709 becomes 709.5. The
  // labels are given but masquer must not write them, so no Tj may appear.
  const std::string masked = *mask_overlay(items, chars, ExportMode::masquer, half_em);
  EXPECT_NE(
      masked.find("0 0 0 rg\n71.5 696.5 m\n71.5 709.5 l\n200.5 709.5 l\n200.5 696.5 l\nh\nf\n"),
      std::string::npos)
      << masked;
  EXPECT_EQ(masked.find("Tj"), std::string::npos) << "no label in masquer mode";

  const std::string labelled = *mask_overlay(items, chars, ExportMode::pseudonymiser, half_em);
  EXPECT_NE(labelled.find("0.9098 0.9255 0.9569 rg\n71.5 696.5 m"), std::string::npos) << labelled;
  // The label keeps size 12 and the origin (72, 700) of its character. Round brackets and the
  // backslash come out escaped; unescaped, they could end the string early and spoil the operators
  // after it.
  EXPECT_NE(
      labelled.find(
          "0.1176 0.1961 0.4314 rg\nBT\n/F0 12 Tf\n1 0 0 1 72 700 Tm\n([A\\(1\\)\\\\]) Tj\nET"),
      std::string::npos)
      << labelled;
  // The first and the last Tj are at the same position, so there is exactly one.
  EXPECT_EQ(labelled.find("Tj"), labelled.rfind("Tj")) << "the second box has no label";
}

}  // namespace
}  // namespace zephane::pdf
