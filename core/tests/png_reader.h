#pragma once

// A reader of the PNG files the program writes (8-bit RGB or RGBA, not interlaced), made
// apart from the program's codecs so that a test checks the file itself.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zephane::testing {

struct PngPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t colour_type = 0;  // 2 RGB, 6 RGBA
  std::size_t channels = 0;
  std::vector<std::uint8_t> pixels;  // rows from the top, no filter bytes
};

namespace detail {

inline std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

inline std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

}  // namespace detail

// The pixels of a PNG, or none when the file is not one this reader knows.
inline std::optional<PngPixels> read_png(std::string_view bytes) {
  if (!bytes.starts_with("\x89PNG\r\n\x1a\n")) return std::nullopt;
  PngPixels png;
  std::string compressed;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = detail::big_endian(bytes, at);
    const std::string_view type = bytes.substr(at + 4, 4);
    if (at + 12 + length > bytes.size()) return std::nullopt;
    const std::string_view data = bytes.substr(at + 8, length);
    if (type == "IHDR") {
      png.width = detail::big_endian(data, 0);
      png.height = detail::big_endian(data, 4);
      if (data[8] != 8 || data[12] != 0) return std::nullopt;
      png.colour_type = static_cast<std::uint8_t>(data[9]);
    } else if (type == "IDAT") {
      compressed += data;
    }
    at += 12 + length;
  }
  if (png.colour_type != 2 && png.colour_type != 6) return std::nullopt;
  png.channels = png.colour_type == 6 ? 4 : 3;
  const std::size_t row = png.width * png.channels;
  std::vector<std::uint8_t> filtered((row + 1) * png.height);
  uLongf size = static_cast<uLongf>(filtered.size());
  if (uncompress(filtered.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      size != filtered.size()) {
    return std::nullopt;
  }
  png.pixels.resize(row * png.height);
  for (std::size_t y = 0; y < png.height; ++y) {
    const std::uint8_t filter = filtered[y * (row + 1)];
    const std::uint8_t* in = &filtered[y * (row + 1) + 1];
    std::uint8_t* out = &png.pixels[y * row];
    const std::uint8_t* up = y > 0 ? out - row : nullptr;
    for (std::size_t x = 0; x < row; ++x) {
      const int a = x >= png.channels ? out[x - png.channels] : 0;
      const int b = up != nullptr ? up[x] : 0;
      const int c = up != nullptr && x >= png.channels ? up[x - png.channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 0:
          predicted = 0;
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4:
          predicted = detail::paeth(a, b, c);
          break;
        default:
          return std::nullopt;
      }
      out[x] = static_cast<std::uint8_t>(in[x] + predicted);
    }
  }
  return png;
}

}  // namespace zephane::testing
