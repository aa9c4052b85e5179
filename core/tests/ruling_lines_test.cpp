// The lines drawn on a scan's picture, found against the ground around them and taken out
// before recognition. The pictures are drawn here, pixel by pixel, at 250 pixels per inch:
// the size a page is read at.

#include "pdf/ocr/ruling_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "pdf/ocr/line_erasing.h"

namespace zephane::pdf {
namespace {

constexpr std::uint32_t picture_width = 1000, picture_height = 500;
constexpr float points_a_pixel = 72.0f / 250;

// A picture of a white or black ground with rectangles painted over it in order, each in
// the ground's opposite grey unless `ground` says it is painted in the ground's own.
struct Paint {
  DrawnLine area;
  bool ground = false;
};

struct Drawing {
  bool dark_ground = false;
  std::vector<Paint> paints;
};

image::RgbImage drawn(const Drawing& drawing) {
  const std::uint8_t ground = drawing.dark_ground ? 0 : 255;
  image::RgbImage picture{picture_width, picture_height,
                          std::vector<std::uint8_t>(picture_width * picture_height * 3, ground)};
  for (const Paint& paint : drawing.paints) {
    const DrawnLine& r = paint.area;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        for (int c = 0; c < 3; ++c) {
          picture.pixels[(y * picture_width + x) * 3 + c] = paint.ground ? ground : 255 - ground;
        }
      }
    }
  }
  return picture;
}

std::vector<DrawnLine> lines_of(const image::RgbImage& picture) {
  return ruling_lines(PictureInk(picture), picture_width * points_a_pixel,
                      picture_height * points_a_pixel);
}

// Strokes of letters as tall as a line of 12-point text (42 pixels) and 5 pixels wide, 3
// pixels apart, "lllll" from x = 100, in the ink's grey or in the ground's.
std::vector<Paint> strokes(int top, bool ground = false) {
  std::vector<Paint> paints;
  for (int x = 100; x < 300; x += 8) paints.push_back({{x, top, x + 5, top + 42}, ground});
  return paints;
}

// Rectangles painted in the ink's grey.
std::vector<Paint> inked(std::initializer_list<DrawnLine> areas) {
  std::vector<Paint> paints;
  for (const DrawnLine& area : areas) paints.push_back({area});
  return paints;
}

std::vector<Paint> with(std::vector<Paint> paints, const std::vector<Paint>& more) {
  paints.insert(paints.end(), more.begin(), more.end());
  return paints;
}

TEST(RulingLines, AreLongThinRunsOfInkWhateverTheGround) {
  const DrawnLine across{50, 300, 950, 302};  // 900 × 2 pixels: 259 × 0.6 points
  const DrawnLine down{600, 40, 602, 460};
  struct Case {
    const char* name;
    std::vector<DrawnLine> lines;
    Drawing drawing;
  };
  const Case cases[] = {
      {"a border across and one down", {across, down}, {false, inked({across, down})}},
      {"the same printed light on dark", {across, down}, {true, inked({across, down})}},
      // On a dark page the ground between light letters runs down the whole page, but it is
      // the ground, not a line.
      {"light letters on a dark page", {}, {true, strokes(200)}},
      {"dark letters on a light page", {}, {false, strokes(200)}},
      // The stem of a letter 80 points high: 3.5 points thick but only 17 times as long.
      {"a letter's stroke of a large heading", {}, {false, inked({{100, 100, 112, 300}})}},
      {"a bar 6 points thick", {}, {false, inked({{50, 300, 950, 321}})}},
      {"a rule 12 points long", {}, {false, inked({{50, 300, 92, 302}})}},
      // A band 20 points high printed dark with light letters in it: the gaps between the
      // letters are dark beside light, never the ground on both sides.
      {"light letters on a dark band",
       {},
       {false, with(inked({{50, 150, 950, 220}}), strokes(164, true))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines_of(drawn(c.drawing)), c.lines);
  }
}

TEST(RulingLines, AreGivenInPointsFromTheBottomLeft) {
  const image::RgbImage picture = drawn({false, {{{50, 300, 950, 302}}}});
  const std::vector<document::Box> boxes =
      in_points({{50, 300, 950, 302}}, picture, picture_width * points_a_pixel,
                picture_height * points_a_pixel);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0][0], 14.4, 1e-3);
  EXPECT_NEAR(boxes[0][1], (500 - 302) * points_a_pixel, 1e-3);
  EXPECT_NEAR(boxes[0][2], 273.6, 1e-3);
  EXPECT_NEAR(boxes[0][3], 200 * points_a_pixel, 1e-3);
}

TEST(EraseLines, TakesTheLinesOutAndCarriesTheStrokesThatCrossThem) {
  for (const bool dark_ground : {false, true}) {
    SCOPED_TRACE(dark_ground ? "light on dark" : "dark on light");
    const std::uint8_t ground = dark_ground ? 0 : 255;
    // A border across, a border down, and a letter's stroke through the border across.
    image::RgbImage picture = drawn(
        {dark_ground, {{{50, 300, 950, 302}}, {{600, 40, 602, 460}}, {{300, 280, 305, 322}}}});
    erase_lines(picture, lines_of(picture));
    EXPECT_TRUE(lines_of(picture).empty());
    const auto grey = [&](int x, int y) { return picture.pixels[(y * picture_width + x) * 3]; };
    EXPECT_EQ(grey(100, 300), ground);
    EXPECT_EQ(grey(100, 301), ground);
    EXPECT_EQ(grey(601, 100), ground);
    EXPECT_EQ(grey(601, 301), ground);  // where the borders cross
    for (int y = 280; y < 322; ++y) EXPECT_EQ(grey(302, y), 255 - ground) << y;
  }
}

}  // namespace
}  // namespace zephane::pdf
