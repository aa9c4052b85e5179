#pragma once

// Words of a text split at Unicode white space, shared by the name rules, propagation and
// name-key unification.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/text/unicode.h"

namespace zephane::detect {

struct Word {
  std::string_view text;  // a slice of the split text
  std::size_t offset;     // byte offset of the word in the split text
};

// decode_at for an offset inside `text`, with ASCII, most of a French text, read in place.
inline text::DecodedChar char_at(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return {byte, 1};
  return text::decode_at(text, at);
}

// Calls `visit(word)` for each non-empty run of non-white-space characters, in order.
template <typename Visit>
void for_each_word(std::string_view text, Visit visit) {
  std::size_t word_start = 0;
  bool in_word = false;
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedChar c = char_at(text, at);
    const bool space = text::is_white_space(c.code_point);
    if (space && in_word) {
      visit(Word{text.substr(word_start, at - word_start), word_start});
      in_word = false;
    } else if (!space && !in_word) {
      word_start = at;
      in_word = true;
    }
    at += c.length;
  }
  if (in_word) visit(Word{text.substr(word_start), word_start});
}

// The non-empty runs of non-white-space characters, in order.
std::vector<Word> split_at_white_space(std::string_view text);

// The words of `text` joined with single spaces (U+0020).
std::string join_words(std::string_view text);

// How many characters of `text` pass `test` (a class of the Unicode layer).
std::size_t count_chars_if(std::string_view text, bool (*test)(char32_t));

// Whether some character of `text` passes `test`.
bool any_char_if(std::string_view text, bool (*test)(char32_t));

}  // namespace zephane::detect
