#pragma once

// The pure steps of page OCR: the size a page is rendered at, the reading order of the
// recognised lines, and the characters made from their words.

#include <cstdint>
#include <optional>
#include <vector>

#include "pdf/ocr/ocr_recognition.h"
#include "zephane/pdf/page_char.h"

namespace zephane::pdf {

// Pixels, not yet checked against any limit (a tall page can ask for a huge height).
struct RenderSize {
  float width = 0;
  float height = 0;
};

// 250 pixels per inch, the width kept within [1200, 3000] pixels and the height scaled
// alike: 595 × 842 points give 2065 × 2922 pixels. None for a page without a positive,
// finite size.
std::optional<RenderSize> ocr_render_size(float page_width, float page_height);

// The lines from top to bottom and, among lines whose first words' tops lie within 0.005
// of the picture's height of the band's highest, from left to right. Each line gets its
// band before sorting, so the order is a strict weak ordering and the result is defined
// (a line whose top is not a number comes last).
std::vector<ScannedLine> in_reading_order(std::vector<ScannedLine> lines);

// The characters of the lines in their order, on a page of the given size in points:
// each word's box shared among its characters by weight, a generated " " between words
// and "\r", "\n" between lines.
std::vector<PageChar> ocr_characters(const std::vector<ScannedLine>& lines, float page_width,
                                     float page_height);

}  // namespace zephane::pdf
