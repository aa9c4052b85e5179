#pragma once

// A page's picture made ready for recognition: turned straight, its drawn lines found and
// taken out.

#include <vector>

#include "zephane/document/analysis.h"
#include "zephane/image/pixels.h"

namespace zephane::pdf {

// What the reading keeps of the picture it recognises.
struct PreparedPicture {
  // The lines drawn on the page, in points on the straightened page (origin at the bottom
  // left), where the recognised words are read too.
  std::vector<document::Box> rules;
  // The lean the picture was straightened from (page_skew.h), to put the words back with.
  float skew = 0;
};

// Straightens `picture`, drawn over a page of the given size in points, when it leans, then
// takes out the lines drawn on it. Pure but for `picture`.
PreparedPicture prepare_for_recognition(image::RgbImage& picture, float page_width,
                                        float page_height);

}  // namespace zephane::pdf
