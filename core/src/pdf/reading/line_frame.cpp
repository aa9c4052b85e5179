/*
 * Turns boxes between the page and a frame in which a slanted baseline is level, and tells whether
 * another baseline runs the same way. One rotation serves both directions, with the sine negated
 * for the way back.
 */
#include "pdf/reading/line_frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zephane::pdf {

namespace {

constexpr float same_direction_degrees = 5;

// cos and sin of quarter turns exactly, so that upright boxes stay upright.
float exact(double value) {
  // The computed cosine of 90 degrees is about 6e-17 rather than 0.
  for (const double round : {-1.0, 0.0, 1.0}) {
    if (std::fabs(value - round) < 1e-6) return static_cast<float>(round);
  }
  return static_cast<float>(value);
}

double radians(float degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

LineFrame::LineFrame(float angle)
    : angle_(angle),
      cosine_(exact(std::cos(radians(angle)))),
      sine_(exact(std::sin(radians(angle)))) {}

bool LineFrame::runs_along(float angle) const {
  if (angle == angle_) return true;  // the usual case, without the remainder's cost
  // The remainder lies between -180 and 180, so 358 against 1 differs by 3 and matches, while
  // opposite directions do not.
  const float difference = std::fabs(std::remainder(angle - angle_, 360.0f));
  return difference <= same_direction_degrees;
}

document::Box LineFrame::turned(const document::Box& box, float sine) const {
  if (sine == 0 && cosine_ == 1) return box;
  const float xs[] = {box[0], box[2]};
  const float ys[] = {box[1], box[3]};
  // Starts inside out so that the first corner sets all four edges. Bounds grow at a slant: at 45
  // degrees a 1 × 1 box becomes 1.41 wide, and 2 wide once turned back.
  document::Box out{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const float x : xs) {
    for (const float y : ys) {
      const float u = x * cosine_ + y * sine;
      const float v = y * cosine_ - x * sine;
      out = {std::fmin(out[0], u), std::fmin(out[1], v), std::fmax(out[2], u),
             std::fmax(out[3], v)};
    }
  }
  return out;
}

document::Box LineFrame::into(const document::Box& page_box) const {
  return turned(page_box, sine_);
}

document::Box LineFrame::out_of(const document::Box& frame_box) const {
  return turned(frame_box, -sine_);
}

float extent_along(const document::Box& box, float angle) {
  const double theta = radians(angle);
  // At 30 degrees a 10 × 2 box extends 8.66 + 1 = 9.66.
  return static_cast<float>(std::fabs(std::cos(theta)) * (box[2] - box[0]) +
                            std::fabs(std::sin(theta)) * (box[3] - box[1]));
}

}  // namespace zephane::pdf
