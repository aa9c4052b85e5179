#include "zephane/image/image_codec.h"

#include <cstddef>
#include <new>

#include "image/exif_orientation.h"
#include "image/leptonica_support.h"
#include "image/pix_reading.h"
#include "image/rgb_pix.h"

namespace zephane::image {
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

std::uint8_t over_white(std::uint32_t channel, std::uint32_t alpha) {
  return static_cast<std::uint8_t>((channel * alpha + 255 * (255 - alpha)) / 255);
}

// `pix` is 32 bits a pixel; its alpha counts only when it has four samples.
RgbImage upright_rgb(PIX* pix, std::uint8_t orientation) {
  const auto stored_width = static_cast<std::uint32_t>(pixGetWidth(pix));
  const auto stored_height = static_cast<std::uint32_t>(pixGetHeight(pix));
  const bool turned = orientation >= 5;
  RgbImage image;
  image.width = turned ? stored_height : stored_width;
  image.height = turned ? stored_width : stored_height;
  image.pixels.resize(std::size_t{image.width} * image.height * 3);

  const SourceMapping source = source_mapping(orientation, stored_width, stored_height);
  const l_uint32* words = pixGetData(pix);
  const auto words_per_line = static_cast<std::int64_t>(pixGetWpl(pix));
  const bool has_alpha = pixGetSpp(pix) == 4;
  std::uint8_t* out = image.pixels.data();
  for (std::int64_t y = 0; y < image.height; ++y) {
    for (std::int64_t x = 0; x < image.width; ++x) {
      const l_uint32 word = words[source.y.at(x, y) * words_per_line + source.x.at(x, y)];
      const std::uint32_t alpha = has_alpha ? (word >> L_ALPHA_SHIFT) & 0xff : 255;
      for (const int shift : {L_RED_SHIFT, L_GREEN_SHIFT, L_BLUE_SHIFT})
        *out++ = over_white((word >> shift) & 0xff, alpha);
    }
  }
  return image;
}

Result<RgbImage> decode_pixels(std::string_view bytes) {
  auto stored = read_pix(bytes);
  if (!stored) {
    const char* prefix = stored.error().fault == PixFault::unsupported
                             ? "Image illisible ou format non pris en charge : "
                             : "Image illisible : ";
    return fail(prefix + stored.error().cause);
  }
  LeptonicaErrors errors;
  const PixPtr full_colour(pixConvertTo32(stored->pix.get()));
  if (!full_colour)
    return fail("Image illisible : " + errors.first_error("conversion en couleurs impossible"));
  return upright_rgb(full_colour.get(), exif_orientation(bytes, stored->format));
}

template <typename Image, typename Write>
Result<std::string> encode(const Image& image, std::string_view step, Write write) {
  try {
    auto pix = pix_of(image, step);
    if (!pix) return fail(pix.error());
    LeptonicaErrors errors;
    l_uint8* data = nullptr;
    std::size_t size = 0;
    if (write(pix->get(), &data, &size) != 0 || data == nullptr) {
      lept_free(data);
      return fail(std::string(step) + " : " + errors.first_error("échec de l'encodeur"));
    }
    return take_leptonica_buffer(data, size);
  } catch (const std::bad_alloc&) {
    return fail(std::string(step) + " : mémoire insuffisante");
  }
}

l_int32 write_fast_png(PIX* pix, l_uint8** data, std::size_t* size) {
  pixSetZlibCompression(pix, kFastZlibLevel);
  return pixWriteMemPng(data, size, pix, 0.0f);
}

}  // namespace

std::optional<ImageFormat> image_format(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return ImageFormat::png;
  if (bytes.starts_with("\xFF\xD8\xFF")) return ImageFormat::jpeg;
  if (bytes.starts_with(std::string_view("MM\0*", 4)) ||
      bytes.starts_with(std::string_view("II*\0", 4)))
    return ImageFormat::tiff;
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
    return ImageFormat::webp;
  if (bytes.starts_with("BM")) return ImageFormat::bmp;
  return std::nullopt;
}

Result<RgbImage> decode_image(std::string_view bytes) {
  try {
    return decode_pixels(bytes);
  } catch (const std::bad_alloc&) {
    return fail("Image illisible : mémoire insuffisante");
  }
}

Result<std::string> encode_png(const RgbImage& image) {
  return encode(image, "Encodage PNG", write_fast_png);
}

Result<std::string> encode_png(const RgbaImage& image) {
  return encode(image, "Encodage PNG", write_fast_png);
}

Result<std::string> encode_jpeg(const RgbImage& image, int quality) {
  return encode(image, "Encodage JPEG", [quality](PIX* pix, l_uint8** data, std::size_t* size) {
    pixSetChromaSampling(pix, 0);
    return pixWriteMemJpeg(data, size, pix, quality, 0);
  });
}

}  // namespace zephane::image
