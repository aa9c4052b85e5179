#pragma once

// Pairs of bytes hashed into buckets, by which the term search passes over the places where
// a needle's first bytes, or the bytes about a join, cannot stand.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zephane::text {

// A multiplicative hash of the two bytes at `at`, to be cut to its top `bits`.
inline std::uint32_t pair_hash(std::string_view bytes, std::size_t at, unsigned bits) {
  const auto high = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]));
  const std::uint32_t pair = (high << 8) | static_cast<unsigned char>(bytes[at + 1]);
  return (pair * 2654435761u) >> (32 - bits);
}

// Byte pairs hashed into a set of bits.
class BytePairs {
 public:
  static constexpr unsigned bucket_bits = 10;
  static constexpr std::size_t bucket_count = std::size_t{1} << bucket_bits;
  // A bucket, as the joins of a tolerant fold keep it.
  using Bucket = std::uint16_t;
  static_assert(bucket_count - 1 <= UINT16_MAX, "a bucket fits its type");

  static Bucket bucket_of(std::string_view bytes, std::size_t at) {
    return static_cast<Bucket>(pair_hash(bytes, at, bucket_bits));
  }

  void add(Bucket bucket) { bits_.set(bucket); }
  bool holds(Bucket bucket) const { return bits_.test(bucket); }
  bool shares_any(const BytePairs& other) const { return (bits_ & other.bits_).any(); }

 private:
  std::bitset<bucket_count> bits_;
};

// The pairs of every two neighbouring bytes of `bytes`.
inline BytePairs pairs_of(std::string_view bytes) {
  BytePairs pairs;
  for (std::size_t at = 0; at + 1 < bytes.size(); ++at) pairs.add(BytePairs::bucket_of(bytes, at));
  return pairs;
}

}  // namespace zephane::text
