/*
 * Reads the EXIF orientation, 1 to 8, straight from the bytes of a JPEG or WebP file. A walker for
 * each of the two formats steps over segments or chunks until it meets the EXIF block, and
 * orientation_in_tiff_block looks the tag up there. What is absent, cut short or out of range
 * gives 1, the picture as stored, rather than an error; the other formats give 1 without being
 * read.
 */
#include "exif_orientation.h"

#include <optional>

namespace zephane::ocr_module {
namespace {

constexpr std::uint8_t kAsStored = 1;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::string_view kExifHeader{"Exif\0\0", 6};

std::optional<std::uint32_t> read_uint(std::string_view bytes, std::size_t offset, std::size_t size,
                                       bool big_endian) {
  // Compared before subtracting, so that an offset past the end cannot wrap. At most four bytes
  // fit the result; 01 12 reads as 0x0112 big-endian and 0x1201 little-endian.
  if (offset > bytes.size() || bytes.size() - offset < size) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[offset + (big_endian ? i : size - 1 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

// The orientation entry of the first directory of a TIFF-structured EXIF block.
std::uint8_t orientation_in_tiff_block(std::string_view block) {
  // Removed first, since the offsets in the block count from its byte order mark.
  if (block.starts_with(kExifHeader)) block.remove_prefix(kExifHeader.size());
  bool big_endian;
  if (block.starts_with("MM"))
    big_endian = true;
  else if (block.starts_with("II"))
    big_endian = false;
  else
    return kAsStored;
  const auto read = [&](std::size_t offset, std::size_t size) {
    return read_uint(block, offset, size, big_endian);
  };
  // TIFF's fixed number, in the block's own byte order. A block too short to hold it also ends
  // here, as an empty optional equals no number.
  if (read(2, 2) != 42u) return kAsStored;
  const std::optional<std::uint32_t> directory = read(4, 4);
  if (!directory) return kAsStored;
  const std::optional<std::uint32_t> count = read(*directory, 2);
  if (!count) return kAsStored;
  for (std::uint32_t i = 0; i < *count; ++i) {
    // Entries of 12 bytes follow a count of two: with the directory at 8, the second entry is at 8
    // + 2 + 12 = 22.
    const std::size_t entry = std::size_t{*directory} + 2 + std::size_t{i} * 12;
    const std::optional<std::uint32_t> tag = read(entry, 2);
    // Also ends the loop early when the count promises more entries than the block holds.
    if (!tag) return kAsStored;
    if (*tag != kOrientationTag) continue;
    if (read(entry + 2, 2) != kShortType || read(entry + 4, 4) != 1u) return kAsStored;
    // A single short sits in the entry itself, in the first two bytes of its value field, not at
    // an offset.
    const std::optional<std::uint32_t> value = read(entry + 8, 2);
    if (!value || *value < 1 || *value > 8) return kAsStored;
    return static_cast<std::uint8_t>(*value);
  }
  return kAsStored;
}

// Walks the JPEG markers up to the first scan; the first APP1 segment holding EXIF counts.
std::uint8_t jpeg_orientation(std::string_view bytes) {
  constexpr std::uint8_t kApp1 = 0xE1, kStartOfScan = 0xDA, kEndOfImage = 0xD9;
  // Past the two bytes of the start-of-image marker.
  std::size_t pos = 2;
  while (pos + 4 <= bytes.size()) {
    if (static_cast<std::uint8_t>(bytes[pos]) != 0xFF) return kAsStored;
    const auto marker = static_cast<std::uint8_t>(bytes[pos + 1]);
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == kStartOfScan || marker == kEndOfImage) return kAsStored;
    // These markers carry no length, so reading one would misplace the walk.
    const bool standalone = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
    if (standalone) {
      pos += 2;
      continue;
    }
    // The loop's condition leaves four bytes here, so the read has a value.
    const std::uint32_t length = *read_uint(bytes, pos + 2, 2, true);
    // The length counts its own two bytes but not the marker: 16 means 14 bytes of data, and the
    // next marker 18 further on.
    if (length < 2 || pos + 2 + length > bytes.size()) return kAsStored;
    const std::string_view segment = bytes.substr(pos + 4, length - 2);
    // APP1 also carries other data, such as XMP, which is stepped over.
    if (marker == kApp1 && segment.starts_with(kExifHeader))
      return orientation_in_tiff_block(segment);
    pos += 2 + length;
  }
  return kAsStored;
}

// Walks the RIFF chunks after "RIFF", size, "WEBP"; chunks are padded to an even size.
std::uint8_t webp_orientation(std::string_view bytes) {
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::string_view fourcc = bytes.substr(pos, 4);
    const std::uint32_t size = *read_uint(bytes, pos + 4, 4, false);
    // Compared with what is left, which the loop's condition keeps from going below zero.
    if (size > bytes.size() - pos - 8) return kAsStored;
    if (fourcc == "EXIF") return orientation_in_tiff_block(bytes.substr(pos + 8, size));
    // An odd size has a padding byte: 5 moves on by 8 + 5 + 1 = 14.
    pos += 8 + std::size_t{size} + (size & 1u);
  }
  return kAsStored;
}

}  // namespace

std::uint8_t exif_orientation(std::string_view bytes, zoc_format format) {
  switch (format) {
    case ZOC_JPEG:
      return jpeg_orientation(bytes);
    case ZOC_WEBP:
      return webp_orientation(bytes);
    case ZOC_PNG:
    case ZOC_TIFF:
    case ZOC_BMP:
      return kAsStored;
  }
  return kAsStored;
}

}  // namespace zephane::ocr_module
