#include "image/rgb_pix.h"

#include <cstddef>
#include <limits>
#include <string>

namespace zephane::image {

Result<PixPtr> rgb_pix(const RgbImage& image, std::string_view step) {
  const auto fits = [](std::uint32_t side) {
    return side > 0 && side <= static_cast<std::uint32_t>(std::numeric_limits<l_int32>::max());
  };
  if (!fits(image.width) || !fits(image.height) ||
      image.pixels.size() != std::size_t{image.width} * image.height * 3)
    return fail(std::string(step) + " : dimensions de l'image incohérentes");
  LeptonicaErrors errors;
  PixPtr pix(pixCreate(static_cast<l_int32>(image.width), static_cast<l_int32>(image.height), 32));
  if (!pix) return fail(std::string(step) + " : " + errors.first_error("mémoire insuffisante"));
  const std::uint8_t* in = image.pixels.data();
  const auto words_per_line = static_cast<std::size_t>(pixGetWpl(pix.get()));
  l_uint32* words = pixGetData(pix.get());
  for (std::size_t y = 0; y < image.height; ++y) {
    l_uint32* line = words + y * words_per_line;
    for (std::size_t x = 0; x < image.width; ++x, in += 3)
      line[x] = (l_uint32{in[0]} << L_RED_SHIFT) | (l_uint32{in[1]} << L_GREEN_SHIFT) |
                (l_uint32{in[2]} << L_BLUE_SHIFT);
  }
  return pix;
}

}  // namespace zephane::image
