/*
 * Turns four-byte pixels into three-byte ones by skipping each fourth byte, with no blending of
 * colours.
 */
#include "zephane/pdf/pixels.h"

#include <cstddef>

namespace zephane::pdf {

RgbImage without_alpha(const RgbaImage& picture) {
  RgbImage image;
  image.width = picture.width;
  image.height = picture.height;
  const std::size_t count = std::size_t{picture.width} * picture.height;
  image.pixels.resize(count * 3);
  // The input must hold width × height × 4 bytes: a 2 × 1 picture reads 8 and writes 6.
  const std::uint8_t* in = picture.pixels.data();
  std::uint8_t* out = image.pixels.data();
  for (std::size_t i = 0; i < count; ++i, in += 4) {
    *out++ = in[0];
    *out++ = in[1];
    *out++ = in[2];
  }
  return image;
}

}  // namespace zephane::pdf
