#pragma once

// The orientation that a picture file records in its EXIF data.

#include <cstdint>
#include <string_view>

#include "ocr_abi.h"

namespace zephane::ocr_module {

// The EXIF orientation, 1 to 8 (1: as stored, 6: turn a quarter clockwise to view, …), of
// a JPEG (APP1 segment) or WebP (EXIF chunk) picture; 1 when there is none, it cannot be
// read, or the format keeps it elsewhere (the TIFF reader applies its own tag).
std::uint8_t exif_orientation(std::string_view bytes, zoc_format format);

}  // namespace zephane::ocr_module
