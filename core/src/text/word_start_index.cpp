#include "text/word_start_index.h"

#include <bit>
#include <memory>

#include "text/alphanumeric_steps.h"
#include "text/eight_bytes.h"

namespace zephane::text {

WordStartIndex::WordStartIndex(std::string_view folded) {
  if (folded.size() < 2 || folded.size() > max_size) return;
  // Every place is written and only word starts are kept: no branch on the letters.
  const auto starts = std::make_unique_for_overwrite<std::uint32_t[]>(folded.size());
  std::size_t start_count = 0;
  bool after_alphanumeric = false;
  const std::size_t end = folded.size() - 1;
  for (std::size_t at = 0; at < end;) {
    if (at + 8 <= end) {
      const std::uint64_t block = load_eight(folded.data() + at);
      if ((block & high_bits) == 0) {
        // The word starts of eight ASCII bytes are the bytes after no letter or digit.
        const std::uint64_t alphanumerics = ascii_alphanumerics_eight(block);
        std::uint64_t block_starts =
            ~((alphanumerics << 8) | (after_alphanumeric ? 0x80u : 0u)) & high_bits;
        for (; block_starts != 0; block_starts &= block_starts - 1) {
          starts[start_count++] =
              static_cast<std::uint32_t>(at + (std::countr_zero(block_starts) >> 3));
        }
        after_alphanumeric = (alphanumerics >> 63) != 0;
        at += 8;
        continue;
      }
    }
    starts[start_count] = static_cast<std::uint32_t>(at);
    start_count += after_alphanumeric ? 0 : 1;
    after_alphanumeric = step_over_alphanumeric(folded, at);
  }
  // Each start's bucket is worked out once, for the count and for the placing.
  const auto buckets = std::make_unique_for_overwrite<Bucket[]>(start_count);
  std::array<std::uint32_t, bucket_count> counts{};
  for (std::size_t k = 0; k < start_count; ++k) {
    buckets[k] = bucket_of(folded, starts[k]);
    ++counts[buckets[k]];
  }
  for (std::size_t bucket = 0; bucket < bucket_count; ++bucket) {
    begins_[bucket + 1] = begins_[bucket] + counts[bucket];
  }
  places_.resize(start_count);
  std::array<std::uint32_t, bucket_count> filled{};
  for (std::size_t k = 0; k < start_count; ++k) {
    places_[begins_[buckets[k]] + filled[buckets[k]]++] = starts[k];
  }
  ready_ = true;
}

}  // namespace zephane::text
