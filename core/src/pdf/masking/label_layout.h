#pragma once

// Where a pseudonym label goes in its box, and at what size.

#include <functional>
#include <string_view>
#include <vector>

#include "pdf/masking/masking_records.h"
#include "zephane/pdf/page_char.h"
#include "zephane/result.h"

namespace zephane::pdf {

// The label's baseline start on the displayed page (points, origin at the bottom
// left), its font size and the angle of its baseline in degrees, anticlockwise.
struct LabelPlacement {
  float x = 0;
  float y = 0;
  float size = 0;
  float angle = 0;
  friend bool operator==(const LabelPlacement&, const LabelPlacement&) = default;
};

// The advance width in points of a text drawn in the label font at a size.
using LabelMeasure = std::function<Result<float>(std::string_view text, float size)>;

// A label in the item's box: on a text line, at the size, origin and angle of the line's
// first character; in a zone or OCR box, at 0.7 × the box's height kept within 5 to 12,
// 1 point from its left edge with its baseline 0.35 × size below the box's middle. A
// label wider than the box less 2 points (at least 4) shrinks in proportion, never
// below size 4. Errors: the measure's.
Result<LabelPlacement> place_label(const MaskItem& item, const std::vector<PageChar>& chars,
                                   std::string_view label, const LabelMeasure& measure);

}  // namespace zephane::pdf
