#pragma once

// The spaces the patterns take between the groups of a number and between words: U+0020 and
// the no-break spaces U+00A0, U+202F and U+2007 (text::with_no_break_spaces).

#include <cstddef>
#include <string_view>

namespace zephane::detect {

// The length in bytes of such a space at `at` in `text`, or 0 when there is none.
inline std::size_t space_length(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at < text.size() ? at : text.size());
  if (rest.starts_with(' ')) return 1;
  if (rest.starts_with("\u00A0")) return 2;
  if (rest.starts_with("\u202F") || rest.starts_with("\u2007")) return 3;
  return 0;
}

// The length in bytes of such a space ending at `end` in `text`, or 0.
inline std::size_t space_length_before(std::string_view text, std::size_t end) {
  const std::string_view before = text.substr(0, end);
  if (before.ends_with(' ')) return 1;
  if (before.ends_with("\u00A0")) return 2;
  if (before.ends_with("\u202F") || before.ends_with("\u2007")) return 3;
  return 0;
}

}  // namespace zephane::detect
