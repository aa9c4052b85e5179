#pragma once

// Lines drawn on a page's picture taken out before it is recognised, so that a cell's
// border is never read as a letter beside the cell's text.

#include <vector>

#include "pdf/ocr/ruling_lines.h"
#include "zephane/image/pixels.h"

namespace zephane::pdf {

// Paints each line over, with the blur of its edges, by what lies beside it: the ground,
// or the stroke of a letter that crosses it, carried over the line. Lines outside the
// picture are cut to it.
void erase_lines(image::RgbImage& picture, const std::vector<DrawnLine>& lines);

}  // namespace zephane::pdf
