/*
 * Tells ink from ground in two stages. The constructor samples the picture once and settles, block
 * by block, whether the ground is dark, judging each block with its neighbours so that heavy ink
 * in one block does not flip it. Row reading then compares the full-resolution pixels with the
 * threshold for their block's ground. The picture is held by reference and read again for each
 * row, so the stored grounds fit only while its pixels stay unchanged.
 */
#include "pdf/ocr/picture_ink.h"

#include <algorithm>

namespace zephane::pdf {

PictureInk::PictureInk(const image::RgbImage& picture)
    : picture_(picture),
      width_(static_cast<int>(picture.width)),
      height_(static_cast<int>(picture.height)),
      blocks_wide_(static_cast<std::size_t>((width_ + block - 1) / block)) {
  const std::size_t blocks_high = static_cast<std::size_t>((height_ + block - 1) / block);
  std::vector<std::uint32_t> dark_pixels(blocks_wide_ * blocks_high);
  // Samples are counted per block because blocks cut by the right or bottom edge hold fewer than
  // the 8 × 8 = 64 of a full one.
  std::vector<std::uint32_t> pixels(blocks_wide_ * blocks_high);
  // The ground of a block is told by every other pixel of every other row of it.
  for (int y = 0; y < height_; y += 2) {
    const std::size_t row = static_cast<std::size_t>(y / block) * blocks_wide_;
    const std::uint8_t* line =
        &picture_.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 3];
    for (int from = 0; from < width_; from += block) {
      const int to = std::min(width_, from + block);
      std::uint32_t dark = 0, seen = 0;
      for (int x = from; x < to; x += 2, ++seen) {
        const std::uint8_t* p = line + static_cast<std::size_t>(x) * 3;
        dark += p[0] * 77 + p[1] * 150 + p[2] * 29 < dark_grey ? 1 : 0;
      }
      const std::size_t b = row + static_cast<std::size_t>(from / block);
      dark_pixels[b] += dark;
      pixels[b] += seen;
    }
  }
  dark_ground_.resize(dark_pixels.size());
  const auto wide = static_cast<int>(blocks_wide_), high = static_cast<int>(blocks_high);
  for (int by = 0; by < high; ++by) {
    for (int bx = 0; bx < wide; ++bx) {
      std::uint64_t dark_around = 0, around = 0;
      for (int y = std::max(0, by - reach); y <= std::min(high - 1, by + reach); ++y) {
        for (int x = std::max(0, bx - reach); x <= std::min(wide - 1, bx + reach); ++x) {
          const std::size_t b =
              static_cast<std::size_t>(y) * blocks_wide_ + static_cast<std::size_t>(x);
          dark_around += dark_pixels[b];
          around += pixels[b];
        }
      }
      // A tie counts as light: with 25 full blocks around, 1600 samples, 800 dark ones leave the
      // ground light and 801 make it dark.
      dark_ground_[static_cast<std::size_t>(by) * blocks_wide_ + static_cast<std::size_t>(bx)] =
          2 * dark_around > around ? 1 : 0;
    }
  }
}

// Looks the ground up once per block instead of once per pixel; the comparisons must stay the same
// as in ink_on, or the two readings would disagree.
void PictureInk::ink_row(int y, std::uint8_t* row, int step) const {
  const std::uint8_t* ground = &dark_ground_[static_cast<std::size_t>(y / block) * blocks_wide_];
  const std::uint8_t* line =
      &picture_.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 3];
  const auto stride = static_cast<std::size_t>(step) * 3;
  std::uint8_t* out = row;
  for (int from = 0; from < width_; from += block) {
    const int to = std::min(width_, from + block);
    // The first pixel of the block on the step.
    const int first = (from + step - 1) / step * step;
    // Steps count from column 0, not from the block's edge: with step 3, the block from 16 starts
    // at (16 + 2) / 3 * 3 = 18, following 15 in the block before.
    const std::uint8_t* p = line + static_cast<std::size_t>(first) * 3;
    if (ground[from / block] != 0) {
      for (int x = first; x < to; x += step, p += stride) {
        *out++ = p[0] * 77 + p[1] * 150 + p[2] * 29 > 255 * 256 - ink_grey;
      }
    } else {
      for (int x = first; x < to; x += step, p += stride) {
        *out++ = p[0] * 77 + p[1] * 150 + p[2] * 29 < ink_grey;
      }
    }
  }
}

}  // namespace zephane::pdf
