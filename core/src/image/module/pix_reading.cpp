#include "pix_reading.h"

#include <optional>

namespace zephane::ocr_module {
namespace {

// Colour pixels are held as 32-bit words by the decoder, and the page made from the
// picture needs four bytes a pixel again, so every picture is measured at four bytes.
constexpr std::uint64_t kBytesPerDecodedPixel = 4;

std::unexpected<PixFailure> refuse(PixFault fault, std::string cause) {
  return std::unexpected(PixFailure{fault, std::move(cause)});
}

struct StoredSize {
  std::int64_t width;
  std::int64_t height;
};

std::int64_t little_endian(std::string_view bytes, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;)
    value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
  return size == 4 ? static_cast<std::int32_t>(value) : static_cast<std::int64_t>(value);
}

// Leptonica learns a BMP's size only by decoding it whole, so its header is read here:
// the file header (14 bytes), then the size of the information header and the picture's
// width and height (16-bit in the oldest layout, 32-bit signed otherwise, a negative
// height meaning rows from the top).
std::optional<StoredSize> bmp_size(std::string_view bytes) {
  constexpr std::size_t kCoreHeaderSize = 12;
  if (bytes.size() < 26) return std::nullopt;
  if (little_endian(bytes, 14, 4) == kCoreHeaderSize)
    return StoredSize{little_endian(bytes, 18, 2), little_endian(bytes, 20, 2)};
  const std::int64_t height = little_endian(bytes, 22, 4);
  return StoredSize{little_endian(bytes, 18, 4), height < 0 ? -height : height};
}

std::optional<StoredSize> leptonica_size(std::string_view bytes) {
  l_int32 kind = 0, width = 0, height = 0, bits = 0, samples = 0, mapped = 0;
  if (pixReadHeaderMem(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size(), &kind, &width,
                       &height, &bits, &samples, &mapped) != 0)
    return std::nullopt;
  return StoredSize{width, height};
}

std::string over_limit_cause(std::int64_t width, std::int64_t height, std::uint64_t limit) {
  return "l'image de " + std::to_string(width) + " × " + std::to_string(height) +
         " pixels demande plus de " + std::to_string(limit >> 20) + " Mio de mémoire";
}

}  // namespace

std::expected<StoredPix, PixFailure> read_pix(std::string_view bytes, zoc_format format,
                                              std::uint64_t memory_limit) {
  LeptonicaErrors errors;
  const std::optional<StoredSize> size =
      format == ZOC_BMP ? bmp_size(bytes) : leptonica_size(bytes);
  if (!size) return refuse(PixFault::unsupported, errors.cause("en-tête illisible"));
  if (size->width <= 0 || size->height <= 0)
    return refuse(PixFault::unsupported, "dimensions nulles dans l'en-tête");
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(size->width) * static_cast<std::uint64_t>(size->height);
  if (pixels > memory_limit / kBytesPerDecodedPixel)
    return refuse(PixFault::unsupported, over_limit_cause(size->width, size->height, memory_limit));

  PixPtr pix(pixReadMem(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size()));
  if (!pix) return refuse(PixFault::undecodable, errors.cause("données d'image illisibles"));
  return StoredPix{std::move(pix), format};
}

}  // namespace zephane::ocr_module
