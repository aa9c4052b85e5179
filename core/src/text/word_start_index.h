#pragma once

// The word starts of a folded text sorted by their first two bytes, for a text searched for
// many needles (propagation looks for every known value in one page).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "text/byte_pairs.h"

namespace zephane::text {

// The places of a folded text where a whole-word match can begin (the start, and every
// character after one that is no letter or digit) sorted by the pair of bytes that starts
// there (hashed into buckets), so that a text searched for many needles only compares at
// the word starts where their first two bytes stand. Ascending within each bucket.
class WordStartIndex {
 public:
  explicit WordStartIndex(std::string_view folded);

  // Whether the index holds the places (a text too short or too long has none).
  bool ready() const { return ready_; }

  // The word starts whose first two bytes may be those of `needle` (two bytes or more).
  std::span<const std::uint32_t> candidates(std::string_view needle) const {
    const std::size_t bucket = bucket_of(needle, 0);
    return std::span<const std::uint32_t>(places_).subspan(begins_[bucket],
                                                           begins_[bucket + 1] - begins_[bucket]);
  }

 private:
  static constexpr unsigned bucket_bits = 8;
  static constexpr std::size_t bucket_count = std::size_t{1} << bucket_bits;
  // The bucket of each start while the index is built.
  using Bucket = std::uint8_t;
  static_assert(bucket_count - 1 <= UINT8_MAX, "a bucket fits its type");
  // Places are kept in 32 bits.
  static constexpr std::size_t max_size = std::size_t{1} << 31;

  static Bucket bucket_of(std::string_view bytes, std::size_t at) {
    return static_cast<Bucket>(pair_hash(bytes, at, bucket_bits));
  }

  std::vector<std::uint32_t> places_;
  std::array<std::uint32_t, bucket_count + 1> begins_{};
  bool ready_ = false;
};

}  // namespace zephane::text
