#pragma once

// The pseudonym labels of a page and the light boxes drawn behind them.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zephane/pdf/engine.h"
#include "zephane/pdf/page_char.h"

namespace zephane::pdf::detail {

// One text object whose whole text, trimmed, is a label such as "[PERSONNE_1]".
struct PageLabel {
  std::string text;
  std::uint32_t text_object = 0;
  std::vector<GlyphRef> glyphs;   // every glyph of the object, ascending
  std::array<float, 2> origin{};  // of its first glyph
  float size = 0;                 // effective size of its first glyph
  float angle = 0;                // of its baseline, degrees anticlockwise
  document::Box box{};            // around all its characters
};

// The label objects among the page's characters, in content order: "[", one or more of
// A to Z, "_", decimal digits and "]", nothing else but white space around.
std::vector<PageLabel> page_labels(const std::vector<PageChar>& chars);

// The areas filled with the light colour of label boxes, in content order.
std::vector<document::Box> label_boxes(std::span<const FilledArea> fills);

// The first label box that holds the middle of the label's box, bounds included, or
// the label's own box.
document::Box chosen_box(const PageLabel& label, std::span<const document::Box> boxes);

}  // namespace zephane::pdf::detail
