#pragma once

// Whether the characters of a UTF-8 text are letters or digits, read in place with ASCII
// answered from a table: the term search asks this at nearly every byte of a page.

#include <cstddef>
#include <string_view>

#include "text/ascii_chars.h"
#include "zephane/text/unicode.h"

namespace zephane::text {

// step_over_alphanumeric for a character outside ASCII.
inline bool step_over_non_ascii_alphanumeric(std::string_view utf8, std::size_t& at) {
  const DecodedChar d = decode_at(utf8, at);
  at += d.length;
  return is_alphanumeric(d.code_point);
}

// Whether the character at `at` is a letter or digit, stepping `at` over it.
inline bool step_over_alphanumeric(std::string_view utf8, std::size_t& at) {
  const auto byte = static_cast<unsigned char>(utf8[at]);
  if (byte >= 0x80) return step_over_non_ascii_alphanumeric(utf8, at);
  ++at;
  return ascii_alphanumerics[byte];
}

inline char32_t char_before(std::string_view utf8, std::size_t offset) {
  return decode_at(utf8, previous_boundary(utf8, offset)).code_point;
}

inline bool alphanumeric_before(std::string_view utf8, std::size_t offset) {
  if (offset == 0) return false;
  const auto byte = static_cast<unsigned char>(utf8[offset - 1]);
  if (byte < 0x80) return ascii_alphanumerics[byte];
  return is_alphanumeric(char_before(utf8, offset));
}

inline bool alphanumeric_at(std::string_view utf8, std::size_t offset) {
  if (offset >= utf8.size()) return false;
  const auto byte = static_cast<unsigned char>(utf8[offset]);
  if (byte < 0x80) return ascii_alphanumerics[byte];
  return is_alphanumeric(decode_at(utf8, offset).code_point);
}

// Whether `utf8` holds `wanted` letters or digits or more; it stops once it has them.
inline bool has_alphanumerics(std::string_view utf8, std::size_t wanted) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size() && count < wanted;) {
    count += step_over_alphanumeric(utf8, i) ? 1 : 0;
  }
  return count >= wanted;
}

}  // namespace zephane::text
