#pragma once

// Thin wrappers over the Unicode character database (ICU), one version used
// throughout the program. A character is a Unicode scalar value.

#include <cstddef>
#include <string>
#include <string_view>

namespace zephane::text {

namespace detail {
// The database's answers for characters outside ASCII.
bool is_white_space_outside_ascii(char32_t c);
bool is_letter_outside_ascii(char32_t c);
bool is_alphanumeric_outside_ascii(char32_t c);
bool is_upper_outside_ascii(char32_t c);
bool is_lower_outside_ascii(char32_t c);
}  // namespace detail

// Character classes. The ASCII answers are the database's own, given inline: most of a
// French text is ASCII and these are asked of nearly every character.
inline bool is_white_space(char32_t c) {  // White_Space property
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return detail::is_white_space_outside_ascii(c);
}
bool is_mark(char32_t c);            // general category Mn, Mc or Me
inline bool is_letter(char32_t c) {  // Alphabetic property
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return detail::is_letter_outside_ascii(c);
}
inline bool is_alphanumeric(char32_t c) {  // a letter, or general category Nd, Nl or No
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  return detail::is_alphanumeric_outside_ascii(c);
}
bool is_numeric_digit(char32_t c);  // general category Nd
inline bool is_upper(char32_t c) {  // Uppercase property
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return detail::is_upper_outside_ascii(c);
}
inline bool is_lower(char32_t c) {  // Lowercase property
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return detail::is_lower_outside_ascii(c);
}
bool is_word_char(char32_t c);  // letter, mark, Nd or connector punctuation (as regex \w)

// Case mapping.
char32_t simple_lower(char32_t c);  // one-to-one mapping, without context
char32_t simple_upper(char32_t c);
std::string to_lower_full(std::string_view utf8);  // full mapping (may change length)
std::string to_upper_full(std::string_view utf8);

// Canonical decomposition (NFD) of a UTF-8 text.
std::string nfd(std::string_view utf8);
// The full canonical decomposition of one character (Hangul syllables included); the
// character itself when it has none.
std::u32string nfd_char(char32_t c);

// UTF-8 iteration. Invalid bytes decode as U+FFFD of length 1, so a walk never stalls.
struct DecodedChar {
  char32_t code_point;
  std::size_t length;  // bytes taken in the text
};
namespace detail {
DecodedChar decode_sequence_at(std::string_view utf8, std::size_t offset);
}  // namespace detail
// An ASCII byte is read in place; the rest goes to the decoder.
inline DecodedChar decode_at(std::string_view utf8, std::size_t offset) {
  if (offset < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[offset]);
    if (byte < 0x80) return {byte, 1};
  }
  return detail::decode_sequence_at(utf8, offset);
}
// The offset of the character boundary after / before `offset`.
std::size_t next_boundary(std::string_view utf8, std::size_t offset);
std::size_t previous_boundary(std::string_view utf8, std::size_t offset);
bool is_boundary(std::string_view utf8, std::size_t offset);
void append_utf8(std::string& out, char32_t c);
std::size_t count_chars(std::string_view utf8);
// The characters of a UTF-8 text; an invalid byte gives U+FFFD. Pure.
std::u32string decode_chars(std::string_view utf8);

// `text` without the Unicode white space at both ends.
std::string_view trim_white_space(std::string_view text);

// `text` with its leading and trailing Unicode white space dropped and every inner run of
// white space turned into one space. Pure.
std::string collapse_white_space(std::string_view text);
// As collapse_white_space, written into `collapsed`, emptied first: its memory serves again.
void collapse_white_space_into(std::string_view text, std::string& collapsed);

// Encodings.
bool is_valid_utf8(std::string_view bytes);
std::string decode_utf8_lossy(std::string_view bytes);  // invalid sequences become U+FFFD
std::string decode_windows_1252(std::string_view bytes);
// UTF-8 text as Windows-1252 bytes; a character it lacks becomes "?".
std::string encode_windows_1252(std::string_view utf8);

}  // namespace zephane::text
