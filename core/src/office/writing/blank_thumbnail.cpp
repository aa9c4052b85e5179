/*
 * Encodes one white RGB pixel as PNG or JPEG, building the pixel afresh for each call.
 */
#include "office/writing/blank_thumbnail.h"

#include "zephane/image/image_codec.h"

namespace zephane::office::detail {
namespace {

constexpr int thumbnail_jpeg_quality = 75;

image::RgbImage white_pixel() {
  return image::RgbImage{.width = 1, .height = 1, .pixels = {0xFF, 0xFF, 0xFF}};
}

// Drops the encoder's error, so callers learn only that there is no picture.
std::optional<std::string> value_of(Result<std::string> encoded) {
  if (!encoded) return std::nullopt;
  return std::move(*encoded);
}

}  // namespace

std::optional<std::string> blank_png() { return value_of(image::encode_png(white_pixel())); }

std::optional<std::string> blank_jpeg() {
  return value_of(image::encode_jpeg(white_pixel(), thumbnail_jpeg_quality));
}

}  // namespace zephane::office::detail
