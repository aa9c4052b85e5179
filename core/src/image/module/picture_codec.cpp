/*
 * Turns picture files into upright RGB bytes and RGB bytes into PNG or JPEG files. Decoding keeps
 * the pixels as stored, widened to 32 bits, and only notes the EXIF orientation; the turn happens
 * when write_upright_rgb copies the pixels out, so no turned picture is ever held. Both encoders
 * share one path that builds a Leptonica picture from the samples, lets a writer fill a buffer and
 * hands that buffer to the result. Errors come back as French messages, with Leptonica's own words
 * added where it reported some.
 */
#include "picture_codec.h"

#include <cstddef>
#include <string>

#include "exif_orientation.h"
#include "pix_reading.h"

namespace zephane::ocr_module {
namespace {

constexpr int kFastZlibLevel = 1;

// Where the pixel (x, y) of the upright picture is stored: for each source coordinate,
// base + per_x × x + per_y × y, after the EXIF orientation.
struct SourceAxis {
  std::int64_t base;
  std::int64_t per_x;
  std::int64_t per_y;
  std::int64_t at(std::int64_t x, std::int64_t y) const { return base + per_x * x + per_y * y; }
};

struct SourceMapping {
  SourceAxis x;
  SourceAxis y;
};

// `width` and `height` are those of the stored picture, not the upright one. For a stored 4 × 3
// picture with orientation 6, source x = y and source y = 2 - x: the upright top left (0, 0) comes
// from the stored bottom left (0, 2). An orientation outside 2 to 8 leaves the picture as stored.
SourceMapping source_mapping(std::uint8_t orientation, std::int64_t width, std::int64_t height) {
  const std::int64_t last_x = width - 1, last_y = height - 1;
  switch (orientation) {
    case 2:
      return {{last_x, -1, 0}, {0, 0, 1}};  // mirrored left to right
    case 3:
      return {{last_x, -1, 0}, {last_y, 0, -1}};  // half turn
    case 4:
      return {{0, 1, 0}, {last_y, 0, -1}};  // mirrored top to bottom
    case 5:
      return {{0, 0, 1}, {0, 1, 0}};  // transposed
    case 6:
      return {{0, 0, 1}, {last_y, -1, 0}};  // quarter turn clockwise
    case 7:
      return {{last_x, 0, -1}, {last_y, -1, 0}};  // transverse
    case 8:
      return {{last_x, 0, -1}, {0, 1, 0}};  // quarter turn counter-clockwise
    default:
      return {{0, 1, 0}, {0, 0, 1}};
  }
}

// Blends with a white background, rounding down: alpha 255 gives the channel unchanged, alpha 0
// gives 255, and channel 100 at alpha 128 gives 45185 / 255 = 177.
std::uint8_t over_white(std::uint32_t channel, std::uint32_t alpha) {
  return static_cast<std::uint8_t>((channel * alpha + 255 * (255 - alpha)) / 255);
}

}  // namespace

// Orientations 5 to 8 swap rows and columns, so the stored height becomes the upright width.
std::uint32_t DecodedPicture::upright_width() const {
  return static_cast<std::uint32_t>(orientation >= 5 ? pixGetHeight(pix.get())
                                                     : pixGetWidth(pix.get()));
}

std::uint32_t DecodedPicture::upright_height() const {
  return static_cast<std::uint32_t>(orientation >= 5 ? pixGetWidth(pix.get())
                                                     : pixGetHeight(pix.get()));
}

// `pix` is 32 bits a pixel; its alpha counts only when it has four samples.
void DecodedPicture::write_upright_rgb(std::uint8_t* out) const {
  const std::int64_t width = upright_width(), height = upright_height();
  const SourceMapping source =
      source_mapping(orientation, pixGetWidth(pix.get()), pixGetHeight(pix.get()));
  const l_uint32* words = pixGetData(pix.get());
  const auto words_per_line = static_cast<std::int64_t>(pixGetWpl(pix.get()));
  const bool has_alpha = pixGetSpp(pix.get()) == 4;
  // Upright and opaque, as a scan mostly is: each line as it is stored.
  if (source.x.per_x == 1 && source.y.per_y == 1 && !has_alpha) {
    // Only the unturned mapping has both steps at +1: mirrors put -1 in at least one of them and
    // quarter turns put 0. Lines advance by words_per_line, the stride Leptonica gives.
    for (std::int64_t y = 0; y < height; ++y) {
      const l_uint32* line = words + y * words_per_line;
      for (std::int64_t x = 0; x < width; ++x) {
        const l_uint32 word = line[x];
        *out++ = static_cast<std::uint8_t>(word >> L_RED_SHIFT);
        *out++ = static_cast<std::uint8_t>(word >> L_GREEN_SHIFT);
        *out++ = static_cast<std::uint8_t>(word >> L_BLUE_SHIFT);
      }
    }
    return;
  }
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < width; ++x) {
      const l_uint32 word = words[source.y.at(x, y) * words_per_line + source.x.at(x, y)];
      const std::uint32_t alpha = has_alpha ? (word >> L_ALPHA_SHIFT) & 0xff : 255;
      for (const int shift : {L_RED_SHIFT, L_GREEN_SHIFT, L_BLUE_SHIFT})
        *out++ = over_white((word >> shift) & 0xff, alpha);
    }
  }
}

Result<DecodedPicture> decode_picture(std::string_view bytes, zoc_format format,
                                      std::uint64_t memory_limit) {
  auto stored = read_pix(bytes, format, memory_limit);
  if (!stored) {
    const char* prefix = stored.error().fault == PixFault::unsupported
                             ? "Image illisible ou format non pris en charge : "
                             : "Image illisible : ";
    return fail(prefix + stored.error().cause);
  }
  // Made after read_pix so that its constructor clears what the reading reported; the cause then
  // names the conversion's error.
  LeptonicaErrors errors;
  PixPtr full_colour(pixConvertTo32(stored->pix.get()));
  if (!full_colour)
    return fail("Image illisible : " + errors.cause("conversion en couleurs impossible"));
  return DecodedPicture{std::move(full_colour), exif_orientation(bytes, format)};
}

namespace {

template <typename Write>
Result<EncodedBytes> encode(const Samples& samples, std::string_view step, Write write) {
  auto pix = pix_of(samples, step);
  if (!pix) return fail(pix.error());
  LeptonicaErrors errors;
  l_uint8* data = nullptr;
  std::size_t size = 0;
  // A writer counts as failed when it returns non-zero or leaves no buffer. Whatever it did
  // allocate is freed here, as `encoded` does not own it yet.
  if (write(pix->get(), &data, &size) != 0 || data == nullptr) {
    lept_free(data);
    return fail(std::string(step) + " : " + errors.cause("échec de l'encodeur"));
  }
  EncodedBytes encoded;
  encoded.data.reset(data);
  encoded.size = size;
  return encoded;
}

// The compression level is a setting of the picture, so it has to be set before the write. A gamma
// of 0 means that none is recorded.
l_int32 write_fast_png(PIX* pix, l_uint8** data, std::size_t* size) {
  pixSetZlibCompression(pix, kFastZlibLevel);
  return pixWriteMemPng(data, size, pix, 0.0f);
}

}  // namespace

Result<EncodedBytes> encode_png(const Samples& samples) {
  return encode(samples, "Encodage PNG", write_fast_png);
}

Result<EncodedBytes> encode_jpeg(const Samples& samples, int quality) {
  return encode(samples, "Encodage JPEG", [quality](PIX* pix, l_uint8** data, std::size_t* size) {
    // Must come before the write, which reads this setting from the picture; 0 turns chroma
    // subsampling off. The last argument below, 0, asks for a baseline rather than a progressive
    // file.
    pixSetChromaSampling(pix, 0);
    return pixWriteMemJpeg(data, size, pix, quality, 0);
  });
}

}  // namespace zephane::ocr_module
