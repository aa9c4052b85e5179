#pragma once

// The frame of a line of text: the displayed page turned so that a baseline running at
// an angle runs left to right, where characters are grouped into lines and words as
// level text is.

#include "zephane/document/analysis.h"

namespace zephane::pdf {

class LineFrame {
 public:
  // A baseline at `angle` degrees, anticlockwise.
  explicit LineFrame(float angle);

  float angle() const { return angle_; }
  // Whether a baseline at `angle` runs this way, within a few degrees.
  bool runs_along(float angle) const;
  // A box of the page seen in the frame: the bounds of its turned corners. Level text
  // keeps its box exactly.
  document::Box into(const document::Box& page_box) const;
  // A box of the frame back on the page: the bounds of its corners turned back.
  document::Box out_of(const document::Box& frame_box) const;

 private:
  document::Box turned(const document::Box& box, float sine) const;

  float angle_;
  float cosine_;
  float sine_;
};

// The box's extent along a baseline at `angle` degrees: its width for level text.
float extent_along(const document::Box& box, float angle);

}  // namespace zephane::pdf
