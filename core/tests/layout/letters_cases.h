#pragma once

// Glyphs placed one by one for the tables of cases of the page's letters: each at its own
// place, in the order the content draws them, as TeX and browser engines draw them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout_cases.h"
#include "letters.h"

namespace zephane::pdf::layout_testing {

// A glyph of `text` (one character) whose pen starts at `x` and moves on by `advance` em,
// its baseline `rise` em above the line's.
struct Glyph {
  std::string text;
  float x;
  float advance;
  float rise = 0;
};

inline zpe_raw_char raw_glyph(const Glyph& g, float y, float size) {
  zpe_raw_char raw{};
  raw.out.code_point = static_cast<std::uint32_t>(decoded(g.text).front());
  raw.out.origin[0] = g.x;
  raw.out.origin[1] = y + g.rise * size;
  raw.out.font_size = size;
  raw.end[0] = g.x + g.advance * size;
  raw.end[1] = raw.out.origin[1];
  raw.dir[0] = 1;
  raw.out.box[0] = g.x;
  raw.out.box[1] = raw.out.origin[1] - 0.2f * size;
  raw.out.box[2] = raw.end[0];
  raw.out.box[3] = raw.out.origin[1] + 0.8f * size;
  return raw;
}

// Glyphs of a line at (x, y) in `size`, each as wide as `proportional_advance` says, drawn
// one after the other with `gap` em between words (where `text` has a space) and no glyph for
// the space.
inline std::vector<Glyph> set_line(float x, float size, std::string_view text, float gap) {
  std::vector<Glyph> glyphs;
  for (const char32_t c : decoded(text)) {
    if (c == U' ') {
      x += gap * size;
      continue;
    }
    std::string one;
    append_utf8(one, c);
    const float advance = proportional_advance(c);
    glyphs.push_back({one, x, advance});
    x += advance * size;
  }
  return glyphs;
}

// The text of characters, as code points in their order.
inline std::string text_of(const zpe_raw_char* chars, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) append_utf8(out, chars[i].out.code_point);
  return out;
}

}  // namespace zephane::pdf::layout_testing
