// A scan laid askew: its lean read from the picture, the picture turned straight, and the
// boxes read on it put back on the page. The pictures are drawn here: rows of words and a
// table's borders on a page at 250 pixels per inch.

#include "pdf/ocr/page_skew.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace zephane::pdf {
namespace {

constexpr float degree = std::numbers::pi_v<float> / 180;

// 1200 × 900 pixels: twelve rows of "words", blocks 30 pixels high, and two borders.
image::RgbImage straight_page() {
  constexpr std::uint32_t width = 1200, height = 900;
  image::RgbImage picture{width, height, std::vector<std::uint8_t>(width * height * 3, 255)};
  const auto paint = [&](int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        for (int c = 0; c < 3; ++c) picture.pixels[(y * width + x) * 3 + c] = 0;
      }
    }
  };
  for (int row = 0; row < 12; ++row) {
    const int top = 120 + row * 55;
    for (int x = 150; x + 60 < 1050; x += 90) paint(x, top, x + 60, top + 30);
  }
  paint(100, 100, 1100, 103);
  paint(100, 800, 1100, 803);
  return picture;
}

TEST(PictureSkew, IsTheLeanOfTheRowsWithinATenthOfADegree) {
  const image::RgbImage straight = straight_page();
  EXPECT_EQ(picture_skew(PictureInk(straight)), 0);
  for (const float lean : {0.5f, -1.2f, 2.5f}) {
    SCOPED_TRACE(lean);
    // Straightening from the opposite lean gives the lean.
    const image::RgbImage askew = straightened(straight, -lean * degree);
    EXPECT_NEAR(picture_skew(PictureInk(askew)) / degree, lean, 0.1);
  }
  // Below a pixel or two over the page, the picture is read as it is.
  EXPECT_EQ(picture_skew(PictureInk(straightened(straight, -0.05f * degree))), 0);
  const image::RgbImage blank{300, 200, std::vector<std::uint8_t>(300 * 200 * 3, 255)};
  EXPECT_EQ(picture_skew(PictureInk(blank)), 0);
}

TEST(PictureSkew, StraightenedRowsStandStraightAgain) {
  const image::RgbImage askew = straightened(straight_page(), -1.2f * degree);
  const image::RgbImage straight = straightened(askew, picture_skew(PictureInk(askew)));
  EXPECT_NEAR(picture_skew(PictureInk(straight)) / degree, 0, 0.1);
}

TEST(TurnBack, PutsABoxReadOnTheStraightenedPageWhereThePageShowsIt) {
  // A page 400 × 300 points leaning down to the right by 10 degrees: right of the centre a
  // word lies lower than on the straightened picture, left of it higher.
  const float lean = 10 * degree;
  std::vector<PageChar> chars(2);
  chars[0].box = document::Box{290, 145, 310, 155};
  chars[1].box = document::Box{90, 145, 110, 155};
  turn_back(chars, lean, 400, 300);
  const float drop = 100 * std::sin(lean);
  ASSERT_TRUE(chars[0].box && chars[1].box);
  EXPECT_NEAR(((*chars[0].box)[1] + (*chars[0].box)[3]) / 2, 150 - drop, 0.01);
  EXPECT_NEAR(((*chars[1].box)[1] + (*chars[1].box)[3]) / 2, 150 + drop, 0.01);
  // The box turned back is held whole: wider and higher than the one read.
  EXPECT_GT((*chars[0].box)[2] - (*chars[0].box)[0], 20);
  EXPECT_GT((*chars[0].box)[3] - (*chars[0].box)[1], 10);
  EXPECT_EQ(*chars[0].origin, (std::array<float, 2>{(*chars[0].box)[0], (*chars[0].box)[1]}));
}

}  // namespace
}  // namespace zephane::pdf
