#pragma once

// The rectangles of span_rects over characters held in any form.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

// span_rects over the positions [first, last): `box_at(i)` gives the box of character i or
// nullptr, `blank_at(i)` whether its text is blank.
template <typename BoxAt, typename BlankAt>
std::vector<SpanRect> line_rects(std::size_t first, std::size_t last, BoxAt box_at,
                                 BlankAt blank_at) {
  std::vector<SpanRect> rects;
  for (std::size_t i = first; i < last; ++i) {
    const document::Box* box = box_at(i);
    if (box == nullptr) continue;
    const auto [left, bottom, right, top] = *box;
    if (rects.empty() && blank_at(i)) continue;
    if (!rects.empty()) {
      document::Box& r = rects.back().box;
      const float height = top - bottom;
      const bool same_line =
          std::max(height, 1.0f) * 0.5f > std::fabs((top + bottom) / 2 - (r[1] + r[3]) / 2);
      if (same_line && left >= r[0] - 1) {
        // fmin and fmax keep R's coordinate where C's is not a number.
        r = {std::fmin(r[0], left), std::fmin(r[1], bottom), std::fmax(r[2], right),
             std::fmax(r[3], top)};
        continue;
      }
    }
    rects.push_back({*box, i});
  }
  return rects;
}

}  // namespace zephane::pdf
