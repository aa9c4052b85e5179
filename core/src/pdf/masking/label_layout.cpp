/*
 * Decides where a label starts, at what size and at what angle. starting_place follows the
 * anchored character when there is one and otherwise works from the box; place_label then measures
 * the label at that size and, if it is too wide, scales it down once.
 */
#include "pdf/masking/label_layout.h"

#include <algorithm>
#include <cmath>

#include "pdf/reading/line_frame.h"

namespace zephane::pdf {

namespace {

constexpr float default_size = 10;
constexpr float zone_size_ratio = 0.7f;
constexpr float smallest_zone_size = 5;
constexpr float largest_zone_size = 12;
constexpr float baseline_drop = 0.35f;  // of the size, below the box's middle
constexpr float left_inset = 1;
constexpr float width_allowance = 2;
constexpr float narrowest_width = 4;
constexpr float smallest_fitted_size = 4;
constexpr float rotation_threshold = 0.01f;  // degrees

// In the box: 1 point in from its left edge, the baseline below its middle.
LabelPlacement inset_in_box(const document::Box& r, float size) {
  return {r[0] + left_inset, (r[3] + r[1]) / 2 - baseline_drop * size, size, 0};
}

LabelPlacement starting_place(const MaskItem& item, const std::vector<PageChar>& chars) {
  const document::Box& r = item.rect;
  // An anchor beyond the page's characters is treated like no anchor.
  if (item.anchor && *item.anchor < chars.size()) {
    const PageChar& first = chars[*item.anchor];
    const float size = first.font_size > 0 ? first.font_size : default_size;
    LabelPlacement place = first.origin
                               ? LabelPlacement{(*first.origin)[0], (*first.origin)[1], size, 0}
                               : inset_in_box(r, size);
    // Smaller angles count as level and leave the angle at exactly 0.
    if (std::fabs(first.angle) > rotation_threshold) place.angle = first.angle;
    return place;
  }
  // A box 10 high gives size 7; one 30 high would give 21 and is held to 12.
  float size = std::clamp(zone_size_ratio * (r[3] - r[1]), smallest_zone_size, largest_zone_size);
  // Phrased this way to catch NaN too, which std::clamp lets through.
  if (!(size > 0)) size = default_size;
  return inset_in_box(r, size);
}

}  // namespace

Result<LabelPlacement> place_label(const MaskItem& item, const std::vector<PageChar>& chars,
                                   std::string_view label, const LabelMeasure& measure) {
  LabelPlacement place = starting_place(item, chars);
  const float available =
      std::max(extent_along(item.rect, place.angle) - width_allowance, narrowest_width);
  const Result<float> width = measure(label, place.size);
  if (!width) return fail(width.error());
  if (*width > available && *width > 0) {
    // Width grows in proportion to size: with 50 available, a label 80 wide at size 10 drops to
    // 6.25. One 200 wide would need 2.5 and gets the minimum of 4.
    place.size = std::max(place.size * available / *width, smallest_fitted_size);
  }
  return place;
}

}  // namespace zephane::pdf
