#include "office/blank_thumbnail.h"

#include "zephane/pdf/image_codec.h"

namespace zephane::office::detail {
namespace {

constexpr int thumbnail_jpeg_quality = 75;

pdf::RgbImage white_pixel() {
  return pdf::RgbImage{.width = 1, .height = 1, .pixels = {0xFF, 0xFF, 0xFF}};
}

std::optional<std::string> value_of(Result<std::string> encoded) {
  if (!encoded) return std::nullopt;
  return std::move(*encoded);
}

}  // namespace

std::optional<std::string> blank_png() { return value_of(pdf::encode_png(white_pixel())); }

std::optional<std::string> blank_jpeg() {
  return value_of(pdf::encode_jpeg(white_pixel(), thumbnail_jpeg_quality));
}

}  // namespace zephane::office::detail
