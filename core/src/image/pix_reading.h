#pragma once

// Reading a picture file into a Leptonica image, within the decoder's memory limit.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "image/leptonica_support.h"
#include "zephane/image/image_codec.h"

namespace zephane::image {

enum class PixFault : std::uint8_t {
  unsupported,  // unknown format, unreadable header, past the memory limit
  undecodable,  // the pixels could not be decoded
};

struct PixFailure {
  PixFault fault;
  std::string cause;  // for the user, after the caller's own words
};

struct StoredPix {
  PixPtr pix;  // as stored; a TIFF's orientation tag is already applied by the reader
  ImageFormat format;
};

// Refuses a picture whose header announces more pixels than the memory limit allows
// before any pixel is decoded. Thread-safe.
std::expected<StoredPix, PixFailure> read_pix(std::string_view bytes);

}  // namespace zephane::image
