#include "common/base64.h"

#include <cstdint>

namespace zephane::app {

std::string base64(std::string_view bytes) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const std::uint32_t group =
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 16 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8 |
        static_cast<std::uint8_t>(bytes[at + 2]);
    out += alphabet[group >> 18];
    out += alphabet[(group >> 12) & 63];
    out += alphabet[(group >> 6) & 63];
    out += alphabet[group & 63];
  }
  const std::size_t left = bytes.size() - at;
  if (left == 0) return out;
  std::uint32_t group = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 16;
  if (left == 2) group |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
  out += alphabet[group >> 18];
  out += alphabet[(group >> 12) & 63];
  out += left == 2 ? alphabet[(group >> 6) & 63] : '=';
  out += '=';
  return out;
}

}  // namespace zephane::app
