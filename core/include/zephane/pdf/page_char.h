#pragma once

// One positioned character of a PDF page, from the text layer or from OCR.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "zephane/document/analysis.h"

namespace zephane::pdf {

struct PageChar {
  std::string text{};  // one character as UTF-8; U+FFFD for a value that is not a scalar value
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
};

}  // namespace zephane::pdf
