#pragma once

// Plain pixels as a Leptonica image, for the encoders and for recognition.

#include <string_view>

#include "image/leptonica_support.h"
#include "zephane/image/pixels.h"
#include "zephane/result.h"

namespace zephane::image {

// A 32-bit Leptonica image of the three samples of `image`, its alpha byte 0. Messages:
// `step`, " : " and the cause (dimensions that do not match the pixels, or lack of memory).
Result<PixPtr> rgb_pix(const RgbImage& image, std::string_view step);

}  // namespace zephane::image
