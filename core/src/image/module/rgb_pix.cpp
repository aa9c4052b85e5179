/*
 * Packs raw RGB samples into a 32-bit Leptonica picture. pix_of lets fits_pix refuse inconsistent
 * sizes first, because copy_samples then walks both buffers with no bounds checks of its own.
 */
#include "rgb_pix.h"

#include <limits>
#include <string>

namespace zephane::ocr_module {
namespace {

bool fits_pix(const Samples& samples) {
  const auto fits = [](std::uint32_t side) {
    return side > 0 && side <= static_cast<std::uint32_t>(std::numeric_limits<l_int32>::max());
  };
  // Widening the width first avoids a 32-bit overflow: with a 64-bit size_t, two sides below 2^31
  // times 3 stay below 2^64. A 2 × 2 picture must bring exactly 12 bytes.
  return fits(samples.width) && fits(samples.height) &&
         samples.size == std::size_t{samples.width} * samples.height * 3;
}

void copy_samples(const Samples& samples, PIX* pix) {
  const std::uint8_t* in = samples.data;
  const auto words_per_line = static_cast<std::size_t>(pixGetWpl(pix));
  l_uint32* words = pixGetData(pix);
  for (std::size_t y = 0; y < samples.height; ++y) {
    l_uint32* line = words + y * words_per_line;
    for (std::size_t x = 0; x < samples.width; ++x, in += 3) {
      line[x] = (l_uint32{in[0]} << L_RED_SHIFT) | (l_uint32{in[1]} << L_GREEN_SHIFT) |
                (l_uint32{in[2]} << L_BLUE_SHIFT);
    }
  }
}

}  // namespace

Result<PixPtr> pix_of(const Samples& samples, std::string_view step) {
  if (!fits_pix(samples)) return fail(std::string(step) + " : dimensions de l'image incohérentes");
  LeptonicaErrors errors;
  PixPtr pix(
      pixCreate(static_cast<l_int32>(samples.width), static_cast<l_int32>(samples.height), 32));
  if (!pix) return fail(std::string(step) + " : " + errors.cause("mémoire insuffisante"));
  copy_samples(samples, pix.get());
  return pix;
}

}  // namespace zephane::ocr_module
