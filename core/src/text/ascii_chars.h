#pragma once

// Tests and case mapping of single ASCII bytes for the folding and term search loops, which
// go through every byte of a page and find ASCII there mostly.

#include <array>
#include <cstddef>

namespace zephane::text {

inline char ascii_lower(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

constexpr bool is_ascii_white_space(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool is_ascii_alphanumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

inline constexpr std::array<bool, 0x80> ascii_alphanumerics = [] {
  std::array<bool, 0x80> table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    table[c] = is_ascii_alphanumeric(static_cast<unsigned char>(c));
  }
  return table;
}();

// The bytes of ASCII characters other than white space.
inline constexpr std::array<bool, 0x100> plain_ascii = [] {
  std::array<bool, 0x100> table{};
  for (std::size_t c = 0; c < 0x80; ++c) {
    table[c] = !is_ascii_white_space(static_cast<unsigned char>(c));
  }
  return table;
}();

}  // namespace zephane::text
