#pragma once

// Pictures held as plain pixels: what the engine renders and what the codecs decode and
// encode.

#include <cstdint>
#include <vector>

namespace zephane::image {

// 8-bit RGBA pixels, rows from the top, 4 × width bytes a row.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// An opaque picture: 8-bit red, green, blue for each pixel, rows from the top, no gap
// between rows (pixels.size() == width × height × 3).
struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// The colours of a picture drawn over white (a page render), its alpha dropped. Pure.
RgbImage without_alpha(const RgbaImage& image);

}  // namespace zephane::image
