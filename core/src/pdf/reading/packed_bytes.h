#pragma once

// Lengths and coordinates packed into bytes, for what an analysis keeps of its pages. The
// writers write into room made beforehand and return where they stopped.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zephane::pdf {

// Seven bits a byte, the low ones first: a length below 128 takes one byte.
inline constexpr std::size_t max_length_size = 10;

inline unsigned char* put_length(unsigned char* out, std::uint64_t length) {
  for (; length >= 0x80; length >>= 7) *out++ = static_cast<unsigned char>(length | 0x80);
  *out++ = static_cast<unsigned char>(length);
  return out;
}

inline std::uint64_t take_length(const unsigned char*& in) {
  std::uint64_t length = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char byte = *in++;
    length |= std::uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return length;
  }
}

// A string as its length and bytes.
inline unsigned char* put_string(unsigned char* out, std::string_view value) {
  out = put_length(out, value.size());
  std::memcpy(out, value.data(), value.size());
  return out + value.size();
}

// The string at `in`, a view of the bytes.
inline std::string_view string_at(const unsigned char*& in) {
  const std::uint64_t length = take_length(in);
  const std::string_view value(reinterpret_cast<const char*>(in), length);
  in += length;
  return value;
}

inline std::string take_string(const unsigned char*& in) { return std::string(string_at(in)); }

// A float's bits, so that it comes back exactly.
inline unsigned char* put_bits(unsigned char* out, std::uint32_t bits) {
  std::memcpy(out, &bits, sizeof bits);
  return out + sizeof bits;
}

inline std::uint32_t take_bits(const unsigned char*& in) {
  std::uint32_t bits;
  std::memcpy(&bits, in, sizeof bits);
  in += sizeof bits;
  return bits;
}

}  // namespace zephane::pdf
