#pragma once

// The spaces the patterns take between the groups of a number and between words: U+0020 and
// the no-break spaces U+00A0, U+202F and U+2007 (text::with_no_break_spaces).

#include <cstddef>
#include <string_view>

namespace zephane::detect {

// The length in bytes of such a space at `at` in `text`, or 0 when there is none.
// Read byte by byte: the start checks ask it at every byte of a word.
inline std::size_t space_length(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const auto byte = [&](std::size_t k) {
    return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
  };
  switch (byte(0)) {
    case ' ':
      return 1;
    case 0xC2:  // U+00A0
      return byte(1) == 0xA0 ? 2 : 0;
    case 0xE2:  // U+202F, U+2007
      return byte(1) == 0x80 && (byte(2) == 0xAF || byte(2) == 0x87) ? 3 : 0;
    default:
      return 0;
  }
}

// The length in bytes of such a space ending at `end` in `text`, or 0.
inline std::size_t space_length_before(std::string_view text, std::size_t end) {
  const auto byte = [&](std::size_t back) {
    return back <= end ? static_cast<unsigned char>(text[end - back]) : 0u;
  };
  if (end == 0 || end > text.size()) return 0;
  switch (byte(1)) {
    case ' ':
      return 1;
    case 0xA0:  // U+00A0
      return byte(2) == 0xC2 ? 2 : 0;
    case 0xAF:  // U+202F
    case 0x87:  // U+2007
      return byte(2) == 0x80 && byte(3) == 0xE2 ? 3 : 0;
    default:
      return 0;
  }
}

}  // namespace zephane::detect
