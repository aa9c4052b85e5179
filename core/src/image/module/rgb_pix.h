#pragma once

// Plain pixels as a Leptonica image, for the encoders and for recognition.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "leptonica_support.h"
#include "module_result.h"

namespace zephane::ocr_module {

// 8-bit RGB samples of a picture, three a pixel, rows from the top without gaps.
struct Samples {
  const std::uint8_t* data;
  std::size_t size;
  std::uint32_t width;
  std::uint32_t height;
};

// A 32-bit Leptonica image of the samples, its alpha byte 0. Messages: `step`, " : " and the cause
// (dimensions that do not match the samples, or lack of memory).
Result<PixPtr> pix_of(const Samples& samples, std::string_view step);

}  // namespace zephane::ocr_module
