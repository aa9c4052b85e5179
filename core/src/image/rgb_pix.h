#pragma once

// Plain pixels as a Leptonica image, for the encoders and for recognition.

#include <string_view>

#include "image/leptonica_support.h"
#include "zephane/image/pixels.h"
#include "zephane/result.h"

namespace zephane::image {

// A 32-bit Leptonica image of the samples of `image`: its alpha byte 0 for an RGB picture,
// the picture's own alpha for an RGBA one. Messages: `step`, " : " and the cause (dimensions
// that do not match the pixels, or lack of memory).
Result<PixPtr> pix_of(const RgbImage& image, std::string_view step);
Result<PixPtr> pix_of(const RgbaImage& image, std::string_view step);

}  // namespace zephane::image
