#pragma once

// Decoding the pictures a user may open and encoding the pictures an export produces.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/image/pixels.h"
#include "zephane/result.h"

namespace zephane::image {

enum class ImageFormat : std::uint8_t { png, jpeg, tiff, webp, bmp };

// The format of a picture, from its first bytes only (never from a file name); nullopt for
// anything else, other picture formats included.
std::optional<ImageFormat> image_format(std::string_view bytes);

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
// PNG, 8-bit RGBA, for a page picture, which only travels in memory: one fixed row filter
// and zlib's fastest level, for speed over size. Message "Encodage PNG : …". Thread-safe,
// and needs no module.
Result<std::string> encode_png(const RgbaImage& image);

// The quality of the pictures an export produces.
inline constexpr int default_jpeg_quality = 92;

// Baseline JPEG at `quality` (1 to 100), three components without chroma subsampling, the
// standard tables scaled by the quality. Message "Encodage JPEG : …". Thread-safe.
Result<std::string> encode_jpeg(const RgbImage& image, int quality = default_jpeg_quality);

}  // namespace zephane::image
