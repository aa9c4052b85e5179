#pragma once

// The fold of one character: NFD, marks dropped, simple lower case, U+2019 turned into "'".
// Folding each character alone gives the same result as folding a whole text: NFD only
// reorders marks, and marks are dropped.

#include <array>
#include <string>

#include "text/ascii_chars.h"

namespace zephane::text {

// Characters below this are folded from a table made once: the Latin blocks hold nearly
// every character of a French text.
inline constexpr char32_t latin_end = 0x250;

// The fold of `c` by the character database, appended to `out`.
void append_folded_by_database(std::string& out, char32_t c);

// The fold of each character of the Latin blocks. Any thread.
const std::array<std::string, latin_end>& latin_folds();

// The fold of `c`, appended to `out`.
inline void append_folded(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(ascii_lower(static_cast<unsigned char>(c)));
  } else if (c < latin_end) {
    out += latin_folds()[c];
  } else {
    append_folded_by_database(out, c);
  }
}

}  // namespace zephane::text
