#pragma once

// The rectangles of span_rects over characters held in any form.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "pdf/reading/line_frame.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

// span_rects over the positions [first, last): `box_at(i)` gives the box of character i or
// nullptr, `blank_at(i)` whether its text is blank, `angle_at(i)` its baseline's angle.
// Each rectangle grows as the frame of its line sees it, so that lines at an angle are
// grouped as level ones are.
template <typename BoxAt, typename BlankAt, typename AngleAt>
std::vector<SpanRect> line_rects(std::size_t first, std::size_t last, BoxAt box_at,
                                 BlankAt blank_at, AngleAt angle_at) {
  std::vector<SpanRect> rects;
  std::vector<std::pair<LineFrame, document::Box>> framed;
  for (std::size_t i = first; i < last; ++i) {
    const document::Box* box = box_at(i);
    if (box == nullptr) continue;
    if (rects.empty() && blank_at(i)) continue;
    if (!rects.empty() && framed.back().first.runs_along(angle_at(i))) {
      const LineFrame& frame = framed.back().first;
      document::Box& r = framed.back().second;
      const auto [left, bottom, right, top] = frame.into(*box);
      const float height = top - bottom;
      const bool same_line =
          std::max(height, 1.0f) * 0.5f > std::fabs((top + bottom) / 2 - (r[1] + r[3]) / 2);
      if (same_line && left >= r[0] - 1) {
        // fmin and fmax keep R's coordinate where C's is not a number.
        r = {std::fmin(r[0], left), std::fmin(r[1], bottom), std::fmax(r[2], right),
             std::fmax(r[3], top)};
        rects.back().box = frame.out_of(r);
        continue;
      }
    }
    const LineFrame frame(angle_at(i));
    framed.emplace_back(frame, frame.into(*box));
    rects.push_back({*box, i});
  }
  return rects;
}

}  // namespace zephane::pdf
