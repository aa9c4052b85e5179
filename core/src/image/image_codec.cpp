/*
 * Recognises image formats by their first bytes, and decodes and encodes through the OCR module's
 * C interface, except RGBA PNGs, which go to fast_png. The module answers a message on failure and
 * null on success. What it makes is held at once with its own free function, so it is released
 * even when the copy into our types runs out of memory; decode_image and encoded turn that
 * shortage into a failure with a message.
 */
#include "zephane/image/image_codec.h"

#include <memory>
#include <new>

#include "image/fast_png.h"
#include "image/ocr_module.h"

namespace zephane::image {
namespace {

constexpr std::string_view kUnsupported = "Image illisible ou format non pris en charge : ";

// Has no default, so that a compiler can warn when a format is added to the enum but not here.
zoc_format module_format(ImageFormat format) {
  switch (format) {
    case ImageFormat::png:
      return ZOC_PNG;
    case ImageFormat::jpeg:
      return ZOC_JPEG;
    case ImageFormat::tiff:
      return ZOC_TIFF;
    case ImageFormat::webp:
      return ZOC_WEBP;
    case ImageFormat::bmp:
      break;
  }
  return ZOC_BMP;
}

Result<RgbImage> decode_pixels(std::string_view bytes) {
  // Comes before the module is asked for, so unknown bytes get the same message whether or not the
  // module is available.
  const std::optional<ImageFormat> format = image_format(bytes);
  if (!format) return fail(std::string(kUnsupported) + "format non reconnu");
  const Result<const OcrApi*> api = ocr_api();
  if (!api) return fail(std::string(kUnsupported) + api.error());

  zoc_picture* decoded = nullptr;
  if (char* failure =
          (*api)->decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                         module_format(*format), image_decode_memory_limit, &decoded))
    return fail(taken_text(**api, failure));
  // Takes ownership before the pixels are allocated: resize may throw, and the picture must still
  // be freed.
  const std::unique_ptr<zoc_picture, decltype((*api)->picture_free)> picture(decoded,
                                                                             (*api)->picture_free);
  RgbImage image;
  image.width = (*api)->picture_width(picture.get());
  image.height = (*api)->picture_height(picture.get());
  // Three bytes a pixel, 12 for a picture of 2 by 2. picture_rgb is given no size, so the buffer
  // must be full-sized before the call.
  image.pixels.resize(std::size_t{image.width} * image.height * 3);
  (*api)->picture_rgb(picture.get(), image.pixels.data());
  return image;
}

// The bytes an encoder of the module made, as a string. `encode` gets the API and where to
// put the bytes, and answers the module's message or nothing.
template <typename Encode>
Result<std::string> encoded(std::string_view step, Encode encode) {
  try {
    const Result<const OcrApi*> api = ocr_api();
    if (!api) return fail(std::string(step) + " : " + api.error());
    zoc_bytes* made = nullptr;
    if (char* failure = encode(**api, &made)) return fail(taken_text(**api, failure));
    const std::unique_ptr<zoc_bytes, decltype((*api)->bytes_free)> bytes(made, (*api)->bytes_free);
    // The string copies the bytes before `bytes` frees them on return.
    return std::string(reinterpret_cast<const char*>((*api)->bytes_data(bytes.get())),
                       (*api)->bytes_size(bytes.get()));
  } catch (const std::bad_alloc&) {
    return fail(std::string(step) + " : mémoire insuffisante");
  }
}

Result<std::string> png_of(const RgbImage& image) {
  // The lambda may capture by reference because encoded calls it before returning.
  return encoded("Encodage PNG", [&](const OcrApi& api, zoc_bytes** png) {
    return api.encode_png(image.pixels.data(), image.pixels.size(), image.width, image.height, png);
  });
}

}  // namespace

std::optional<ImageFormat> image_format(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return ImageFormat::png;
  if (bytes.starts_with("\xFF\xD8\xFF")) return ImageFormat::jpeg;
  // The length is given because these signatures hold a zero byte, where a plain literal would be
  // cut: "MM" would then pass without its 42.
  if (bytes.starts_with(std::string_view("MM\0*", 4)) ||
      bytes.starts_with(std::string_view("II*\0", 4)))
    return ImageFormat::tiff;
  // RIFF also holds sound and video, so the kind at byte 8 decides; the four bytes between are the
  // size.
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

Result<std::string> encode_png(const RgbImage& image) { return png_of(image); }

Result<std::string> encode_png(const RgbaImage& image) { return fast_png(image); }

Result<std::string> encode_jpeg(const RgbImage& image, int quality) {
  return encoded("Encodage JPEG", [&](const OcrApi& api, zoc_bytes** jpeg) {
    return api.encode_jpeg(image.pixels.data(), image.pixels.size(), image.width, image.height,
                           quality, jpeg);
  });
}

}  // namespace zephane::image
