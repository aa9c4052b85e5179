#include "zephane/image/pixels.h"

#include <cstddef>

namespace zephane::image {

RgbImage without_alpha(const RgbaImage& image) {
  const std::size_t count = std::size_t{image.width} * image.height;
  RgbImage rgb{image.width, image.height, {}};
  rgb.pixels.resize(count * 3);
  const std::uint8_t* in = image.pixels.data();
  std::uint8_t* out = rgb.pixels.data();
  for (std::size_t i = 0; i < count; ++i, in += 4, out += 3) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
  }
  return rgb;
}

}  // namespace zephane::image
