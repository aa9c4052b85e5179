#pragma once

// Decoding the pictures a user may open and encoding the pictures an export produces.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/result.h"

namespace zephane::pdf {

enum class ImageFormat : std::uint8_t { png, jpeg, tiff, webp, bmp };

// The format of a picture, from its first bytes only (never from a file name); nullopt for
// anything else, other picture formats included.
std::optional<ImageFormat> image_format(std::string_view bytes);

// An upright, opaque picture: 8-bit red, green, blue for each pixel, rows from the top,
// no gap between rows (pixels.size() == width × height × 3).
struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// What the decoder may take for one picture's pixels: pictures needing more are refused
// before anything is decoded.
inline constexpr std::uint64_t image_decode_memory_limit = std::uint64_t{512} << 20;

// Decodes a PNG, JPEG, TIFF (first page), WebP or BMP picture, turned upright as its EXIF
// orientation asks, transparency laid over white, samples reduced to 8 bits.
// Messages: "Image illisible ou format non pris en charge : …" for an unknown format, an
// unreadable header or a picture past the memory limit; "Image illisible : …" when the
// pixels cannot be decoded. Thread-safe.
Result<RgbImage> decode_image(std::string_view bytes);

// PNG, 8-bit RGB, fast compression with adaptive row filters. Message "Encodage PNG : …".
// Thread-safe.
Result<std::string> encode_png(const RgbImage& image);

// Baseline JPEG at quality 92, three components without chroma subsampling, the standard
// tables scaled by the quality. Message "Encodage JPEG : …". Thread-safe.
Result<std::string> encode_jpeg(const RgbImage& image);

}  // namespace zephane::pdf
