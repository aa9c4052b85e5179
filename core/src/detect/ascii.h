#pragma once

// Tests of single ASCII characters, for the rules' byte-level checks. A byte outside ASCII
// (negative as a char) passes none of them.

namespace zephane::detect {

constexpr bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_upper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_lower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_letter(int c) { return is_ascii_upper(c) || is_ascii_lower(c); }
constexpr bool is_ascii_alphanumeric(int c) { return is_ascii_digit(c) || is_ascii_letter(c); }
constexpr bool is_ascii_word(int c) { return is_ascii_alphanumeric(c) || c == '_'; }
constexpr bool is_ascii_hex(int c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace zephane::detect
