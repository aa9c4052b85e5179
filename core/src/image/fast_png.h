#pragma once

// PNG files written straight with zlib, for pictures that only travel in memory: one fixed
// row filter and zlib's fastest level, where the general encoder tries every filter on
// every row.

#include <string>

#include "zephane/image/pixels.h"
#include "zephane/result.h"

namespace zephane::image {

// An 8-bit RGBA PNG of `image`, every row filtered by "Up" (each byte less the one above,
// zeros down the white of a page). Message "Encodage PNG : …".
Result<std::string> fast_png(const RgbaImage& image);

}  // namespace zephane::image
