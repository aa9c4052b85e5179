#pragma once

// Decoding and encoding pictures with Leptonica.

#include <cstdint>
#include <memory>
#include <string_view>

#include "leptonica_support.h"
#include "module_result.h"
#include "ocr_abi.h"
#include "rgb_pix.h"

namespace zephane::ocr_module {

// A decoded picture in 32-bit colour as stored, with the EXIF orientation that turns it
// upright.
struct DecodedPicture {
  PixPtr pix;
  std::uint8_t orientation = 1;

  std::uint32_t upright_width() const;
  std::uint32_t upright_height() const;
  // upright_width() × upright_height() × 3 bytes of RGB, the alpha laid over white.
  void write_upright_rgb(std::uint8_t* out) const;
};

// Messages: "Image illisible ou format non pris en charge : …" for an unreadable header or
// a picture past the memory limit, "Image illisible : …" when the pixels cannot be decoded.
Result<DecodedPicture> decode_picture(std::string_view bytes, zoc_format format,
                                      std::uint64_t memory_limit);

// Bytes that Leptonica allocated.
struct EncodedBytes {
  std::unique_ptr<l_uint8, decltype(&lept_free)> data{nullptr, &lept_free};
  std::size_t size = 0;
};

// Messages "Encodage PNG : …" and "Encodage JPEG : …".
Result<EncodedBytes> encode_png(const Samples& samples);
Result<EncodedBytes> encode_jpeg(const Samples& samples, int quality);

}  // namespace zephane::ocr_module
