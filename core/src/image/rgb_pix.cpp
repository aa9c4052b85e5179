#include "image/rgb_pix.h"

#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>

namespace zephane::image {
namespace {

bool fits_pix(std::uint32_t width, std::uint32_t height, std::size_t bytes, std::size_t channels) {
  const auto fits = [](std::uint32_t side) {
    return side > 0 && side <= static_cast<std::uint32_t>(std::numeric_limits<l_int32>::max());
  };
  return fits(width) && fits(height) && bytes == std::size_t{width} * height * channels;
}

template <typename Image>
Result<PixPtr> pix_of_samples(const Image& image, std::string_view step) {
  constexpr std::size_t channels = std::is_same_v<Image, RgbaImage> ? 4 : 3;
  if (!fits_pix(image.width, image.height, image.pixels.size(), channels))
    return fail(std::string(step) + " : dimensions de l'image incohérentes");
  LeptonicaErrors errors;
  PixPtr pix(pixCreate(static_cast<l_int32>(image.width), static_cast<l_int32>(image.height), 32));
  if (!pix) return fail(std::string(step) + " : " + errors.first_error("mémoire insuffisante"));
  if constexpr (channels == 4) pixSetSpp(pix.get(), 4);
  const std::uint8_t* in = image.pixels.data();
  const auto words_per_line = static_cast<std::size_t>(pixGetWpl(pix.get()));
  l_uint32* words = pixGetData(pix.get());
  for (std::size_t y = 0; y < image.height; ++y) {
    l_uint32* line = words + y * words_per_line;
    for (std::size_t x = 0; x < image.width; ++x, in += channels) {
      l_uint32 word = (l_uint32{in[0]} << L_RED_SHIFT) | (l_uint32{in[1]} << L_GREEN_SHIFT) |
                      (l_uint32{in[2]} << L_BLUE_SHIFT);
      if constexpr (channels == 4) word |= l_uint32{in[3]} << L_ALPHA_SHIFT;
      line[x] = word;
    }
  }
  return pix;
}

}  // namespace

Result<PixPtr> pix_of(const RgbImage& image, std::string_view step) {
  return pix_of_samples(image, step);
}

Result<PixPtr> pix_of(const RgbaImage& image, std::string_view step) {
  return pix_of_samples(image, step);
}

}  // namespace zephane::image
