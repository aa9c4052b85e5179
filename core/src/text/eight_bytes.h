#pragma once

// Eight ASCII bytes read, tested and written as one 64-bit word. The loops over every byte
// of a page (folding, the word starts of the term search) go through ASCII text mostly, and
// eight bytes at a time take a fraction of the time of one at a time.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zephane::text {

static_assert(std::endian::native == std::endian::little, "eight bytes are read as one word");

inline constexpr std::uint64_t every_byte = 0x0101010101010101ULL;
inline constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

// Copied rather than cast: the bytes of a text have no alignment.
inline std::uint64_t load_eight(const char* bytes) {
  std::uint64_t block = 0;
  std::memcpy(&block, bytes, sizeof block);
  return block;
}

// The high bit of each byte of `block` (ASCII bytes only) that is at least `low`: the
// comparison the other helpers are built of, as one addition that no byte carries out of.
constexpr std::uint64_t bytes_at_least(std::uint64_t block, unsigned char low) {
  return (block + (0x80 - low) * every_byte) & high_bits;
}

// Eight ASCII bytes lowered at once, for folding ASCII runs without a branch per byte.
constexpr std::uint64_t ascii_lower_eight(std::uint64_t block) {
  const std::uint64_t upper = bytes_at_least(block, 'A') & ~bytes_at_least(block, 'Z' + 1);
  return block | (upper >> 2);
}

// The high bit of each of eight ASCII bytes that is a letter or digit, for finding the word
// starts of eight bytes with one shift.
constexpr std::uint64_t ascii_alphanumerics_eight(std::uint64_t block) {
  const std::uint64_t digits = bytes_at_least(block, '0') & ~bytes_at_least(block, '9' + 1);
  const std::uint64_t folded_case = block | (0x20 * every_byte);
  const std::uint64_t letters =
      bytes_at_least(folded_case, 'a') & ~bytes_at_least(folded_case, 'z' + 1);
  return digits | letters;
}

// Whether the eight bytes are printable ASCII or spaces, with no two spaces side by side
// and no space last: after a character that is not white space, all stand in one run of
// words with single spaces, which folds byte for byte. Lets the fold step over a whole
// word at once.
inline bool is_run_of_single_spaced_words(const char* bytes) {
  const std::uint64_t block = load_eight(bytes);
  if ((block & high_bits) != 0 || bytes_at_least(block, ' ') != high_bits) return false;
  // Spaces are the bytes below '!' now.
  const std::uint64_t spaces = ~bytes_at_least(block, '!') & high_bits;
  return (spaces & (spaces << 8)) == 0 && (spaces >> 56) == 0;
}

// `ascii` lowered, appended to `out`, eight bytes at a time: the fold of an ASCII run.
void append_ascii_lower(std::string& out, std::string_view ascii);

}  // namespace zephane::text
