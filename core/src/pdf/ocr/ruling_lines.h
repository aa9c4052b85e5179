#pragma once

// The lines drawn on a page's picture: the borders of a scanned table's cells, the rules
// between its rows.

#include <vector>

#include "pdf/ocr/picture_ink.h"
#include "zephane/document/analysis.h"
#include "zephane/image/pixels.h"

namespace zephane::pdf {

// A line drawn on a picture: the pixels of columns [left, right) and rows [top, bottom),
// rows counted from the top.
struct DrawnLine {
  int left = 0, top = 0, right = 0, bottom = 0;

  bool across() const { return right - left > bottom - top; }
  bool operator==(const DrawnLine&) const = default;
};

// The straight runs of the picture's ink, drawn over a page of the given size in points,
// along its width or its height, that are lines: at least 15 points long, at most 4 points
// thick, at least 20 times as long as they are thick, with the page's ground along both
// sides. A letter's stroke is never so long for its thickness, and ink is read against the
// ground around it, so that the gaps between light letters on a dark page are no lines.
// Pure.
std::vector<DrawnLine> ruling_lines(const PictureInk& ink, float page_width, float page_height);

// The lines as boxes (left, bottom, right, top) in points on a page of the given size,
// origin at its bottom left, the picture being drawn over the whole page.
std::vector<document::Box> in_points(const std::vector<DrawnLine>& lines,
                                     const image::RgbImage& picture, float page_width,
                                     float page_height);

}  // namespace zephane::pdf
