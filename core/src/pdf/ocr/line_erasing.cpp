#include "pdf/ocr/line_erasing.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zephane::pdf {

namespace {

// Pixels of blur on each side of a line, painted over with it.
constexpr int blur = 1;

class Pixels {
 public:
  explicit Pixels(image::RgbImage& picture)
      : picture_(picture),
        width_(static_cast<int>(picture.width)),
        height_(static_cast<int>(picture.height)) {}

  int width() const { return width_; }
  int height() const { return height_; }

  // Copies the pixel at (from_x, from_y) to (x, y), both within the picture.
  void copy(int from_x, int from_y, int x, int y) { std::memcpy(at(x, y), at(from_x, from_y), 3); }

 private:
  std::uint8_t* at(int x, int y) {
    return &picture_.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(x)) *
                            3];
  }

  image::RgbImage& picture_;
  int width_, height_;
};

// Paints rows [top, bottom) of columns [left, right) with the rows just above and below:
// the upper half with the row above, the lower half with the row below.
void erase_across(Pixels& pixels, const DrawnLine& line) {
  const int top = std::max(0, line.top - blur);
  const int bottom = std::min(pixels.height(), line.bottom + blur);
  const int left = std::max(0, line.left), right = std::min(pixels.width(), line.right);
  const int above = top - 1, below = bottom;
  const int middle = (top + bottom) / 2;
  for (int y = top; y < bottom; ++y) {
    const bool upper = y < middle;
    const int from =
        upper ? (above >= 0 ? above : below) : (below < pixels.height() ? below : above);
    if (from < 0 || from >= pixels.height()) return;
    for (int x = left; x < right; ++x) pixels.copy(x, from, x, y);
  }
}

// The same down the columns: the left half from the column to its left, the right half
// from the column to its right.
void erase_down(Pixels& pixels, const DrawnLine& line) {
  const int left = std::max(0, line.left - blur);
  const int right = std::min(pixels.width(), line.right + blur);
  const int top = std::max(0, line.top), bottom = std::min(pixels.height(), line.bottom);
  const int before = left - 1, after = right;
  const int middle = (left + right) / 2;
  for (int x = left; x < right; ++x) {
    const bool lefter = x < middle;
    const int from =
        lefter ? (before >= 0 ? before : after) : (after < pixels.width() ? after : before);
    if (from < 0 || from >= pixels.width()) return;
    for (int y = top; y < bottom; ++y) pixels.copy(from, y, x, y);
  }
}

}  // namespace

void erase_lines(image::RgbImage& picture, const std::vector<DrawnLine>& lines) {
  if (picture.pixels.size() < std::size_t{picture.width} * picture.height * 3) return;
  Pixels pixels(picture);
  // Lines across first: where a line down crosses one, it is then painted from beside it,
  // where the line across is gone already.
  for (const DrawnLine& line : lines) {
    if (line.across()) erase_across(pixels, line);
  }
  for (const DrawnLine& line : lines) {
    if (!line.across()) erase_down(pixels, line);
  }
}

}  // namespace zephane::pdf
