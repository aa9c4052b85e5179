#pragma once

// One positioned character of a PDF page, from the text layer or from OCR.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "zephane/document/analysis.h"

namespace zephane::pdf {

struct PageChar {
  // One character as UTF-8 (U+FFFD for a value that is not a scalar value); empty for a
  // glyph drawn as part of the character after it (an accent composed with its letter, the
  // hyphen TeX adds where it breaks a word at a line's end), which goes wherever that
  // character goes.
  std::string text{};
  std::optional<document::Box>
      box{};  // loose box, left <= right and bottom <= top; absent when generated
  std::optional<std::array<float, 2>> origin{};  // pen position x, y; absent when generated
  float font_size = 0;     // expansion of the glyph's matrix (right for rotated and mirrored text)
  float angle = 0;         // baseline direction in degrees, anticlockwise, [0, 360)
  bool generated = false;  // a space or line end the engine inserted
  bool bold = false;
  bool italic = false;
  bool serif = false;
  // The engine's number of the glyph that drew the character, shared with the
  // page's editing operations, and of its BT ... ET block; absent for
  // generated characters and for characters read by OCR.
  std::optional<std::uint32_t> glyph{};
  std::optional<std::uint32_t> text_object{};
  // What the glyph's own decoding gives, by which an edit finds the glyph, where it differs
  // from the first character of `text` (a letter composed with its accent, a glyph with no
  // text of its own); 0 otherwise.
  char32_t glyph_char = 0;
};

}  // namespace zephane::pdf
