#pragma once

// Which pixels of a page's picture are ink: those that stand out from the ground around
// them, dark on a light page and light on a dark one (a negative, a reversed band).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zephane/image/pixels.h"

namespace zephane::pdf {

class PictureInk {
 public:
  // Reads the ground of every part of `picture`, which must outlive this and hold its
  // width × height × 3 samples.
  explicit PictureInk(const image::RgbImage& picture);

  int width() const { return width_; }
  int height() const { return height_; }

  // Whether the pixel at column x, row y (from the top) is ink: dark on a light ground or
  // light on a dark one. x and y within the picture, as for the others.
  bool ink(int x, int y) const { return ink_on(dark_ground(x, y), x, y); }

  // Whether the pixel would be ink on a dark ground, or on a light one: a thin line blurred
  // by the scan is ink although none of its pixels is quite black.
  bool ink_on(bool dark_ground, int x, int y) const {
    const int grey = weighted_grey(x, y);
    return dark_ground ? grey > 255 * 256 - ink_grey : grey < ink_grey;
  }

  bool dark_ground(int x, int y) const {
    return dark_ground_[static_cast<std::size_t>(y / block) * blocks_wide_ +
                        static_cast<std::size_t>(x / block)] != 0;
  }

  // Writes 1 for each ink pixel of row y and 0 for the others, `width()` bytes; with a
  // `step`, of every step-th pixel only, (width() + step - 1) / step bytes.
  void ink_row(int y, std::uint8_t* row, int step = 1) const;

 private:
  // The ground is read by blocks of `block` pixels: a block lies on a dark ground when most
  // pixels of the blocks within `reach` of it are dark, several lines of text around it.
  static constexpr int block = 16;
  static constexpr int reach = 2;
  // Greys weighted by 256: a dark pixel is darker than the middle grey; ink on a light
  // ground darker than grey 160 (0 black, 255 white), on a dark ground lighter than its
  // mirror.
  static constexpr int dark_grey = 128 * 256;
  static constexpr int ink_grey = 160 * 256;

  int weighted_grey(int x, int y) const {
    const std::uint8_t* p =
        &picture_.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                          static_cast<std::size_t>(x)) *
                         3];
    return p[0] * 77 + p[1] * 150 + p[2] * 29;
  }

  const image::RgbImage& picture_;
  int width_, height_;
  std::size_t blocks_wide_;
  std::vector<std::uint8_t> dark_ground_;  // by block, rows of blocks from the top
};

}  // namespace zephane::pdf
