#pragma once

// Lengths and coordinates packed into bytes, for what an analysis keeps of its pages.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace zephane::pdf {

// Seven bits a byte, the low ones first: a length below 128 takes one byte.
template <typename Bytes>
void put_length(Bytes& out, std::uint64_t length) {
  for (; length >= 0x80; length >>= 7)
    out.push_back(static_cast<typename Bytes::value_type>(length | 0x80));
  out.push_back(static_cast<typename Bytes::value_type>(length));
}

inline std::uint64_t take_length(const unsigned char*& in) {
  std::uint64_t length = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char byte = *in++;
    length |= std::uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return length;
  }
}

// To the bit, a value that is not a number or a negative zero included.
template <typename Bytes>
void put_float(Bytes& out, float value) {
  const auto bits = std::bit_cast<std::array<unsigned char, sizeof(float)>>(value);
  out.insert(out.end(), bits.begin(), bits.end());
}

inline float take_float(const unsigned char*& in) {
  std::array<unsigned char, sizeof(float)> bits;
  std::memcpy(bits.data(), in, bits.size());
  in += bits.size();
  return std::bit_cast<float>(bits);
}

}  // namespace zephane::pdf
