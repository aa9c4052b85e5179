#pragma once

// A scan turned a little on the scanner's glass: how far its lines lean, the picture turned
// straight before it is read, and the boxes read on the straight picture put back on the
// page as it is drawn.

#include <vector>

#include "pdf/ocr/picture_ink.h"
#include "zephane/image/pixels.h"
#include "zephane/pdf/page_char.h"

namespace zephane::pdf {

// The angle in radians by which the lines of the picture (its text and its drawn lines)
// lean from the horizontal, positive where they go down to the right, within 3 degrees; 0
// when they stand straight or the picture does not tell. Pure.
float picture_skew(const PictureInk& ink);

// The picture turned by -`skew` about its centre, so that lines leaning by `skew` come out
// straight; what comes in at the edges repeats the nearest edge. Pure.
image::RgbImage straightened(const image::RgbImage& picture, float skew);

// Puts the boxes of `chars`, read on the picture straightened from `skew` and drawn over a
// page of the given size in points, back where the page shows them: each box the smallest
// that holds the box turned back, its origin at its bottom left.
void turn_back(std::vector<PageChar>& chars, float skew, float page_width, float page_height);

}  // namespace zephane::pdf
