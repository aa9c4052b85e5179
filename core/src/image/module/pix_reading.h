#pragma once

// Reading a picture file into a Leptonica image, within the decoder's memory limit.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "leptonica_support.h"
#include "ocr_abi.h"

namespace zephane::ocr_module {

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
  zoc_format format;
};

// Refuses a picture whose header announces more pixels than `memory_limit` bytes hold
// (four a pixel) before any pixel is decoded. Thread-safe.
std::expected<StoredPix, PixFailure> read_pix(std::string_view bytes, zoc_format format,
                                              std::uint64_t memory_limit);

}  // namespace zephane::ocr_module
