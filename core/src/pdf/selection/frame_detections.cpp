/*
 * Turns a drag or a drawn frame on one page into detections marked by hand. frame_selections tries
 * the range between the two points of the drag, then the characters inside the frame, and makes a
 * text selection from each range; when no text results, the frame itself may become a zone. Frames
 * and `rects` measure y downwards from the top of the page, while character boxes and `area`
 * measure it upwards from the bottom, so page_height is needed to pass between them.
 */
#include "pdf/selection/frame_detections.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "pdf/reading/ocr_margins.h"
#include "pdf/selection/frame_geometry.h"
#include "zephane/detect/category.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

namespace {

using detect::Category;

constexpr float minimum_zone_side = 6;
constexpr std::string_view hand_reason = "Sélectionné à la main";
constexpr std::string_view hand_reason_ocr = "Sélectionné à la main (texte lu par OCR)";
constexpr std::string_view zone_reason =
    "Zone sans texte sélectionnée à la main (image, signature, scan…)";

}  // namespace

std::optional<document::Detection> text_selection(const std::vector<PageChar>& chars, bool ocr,
                                                  float page_height, std::uint16_t page,
                                                  CharRange range) {
  std::string joined;
  // The range must lie within `chars`, as the index is not checked.
  for (std::size_t i = range.start; i < range.end; ++i) joined += chars[i].text;
  const std::string_view text = text::trim_white_space(joined);
  if (text.empty()) return std::nullopt;

  document::Detection selection;
  selection.page = page;
  // The bounds keep the range as chosen, including any white space that is trimmed from the text.
  selection.char_start = range.start;
  selection.char_end = range.end;
  selection.text = std::string(text);
  selection.category = Category::manuel;
  selection.category_label = detect::category_label(Category::manuel);
  selection.reason = std::string(ocr ? hand_reason_ocr : hand_reason);
  // Holds neither page nor position, so the same text gets the same key wherever it is selected.
  selection.key = "TEXTE:" + text::match_key(text);
  selection.enabled = true;
  selection.ocr = ocr;
  for (const SpanRect& span : span_rects(chars, range.start, range.end)) {
    const document::Box box = ocr ? with_ocr_margins(span.box) : span.box;
    if (ocr) selection.boxes.push_back(box);
    // Turns the box over to measure from the top: on a page 800 high, {100, 700, 150, 712} becomes
    // x 100, y 88, width 50, height 12.
    selection.rects.push_back({box[0], page_height - box[3], box[2] - box[0], box[3] - box[1]});
  }
  return selection;
}

namespace {

// Being finite is not enough: converting a double beyond the range of float is undefined
// behaviour.
bool is_finite_float(double value) {
  return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

// None when a side is under 6 points, or when the frame lies so far out that its
// corners are no numbers a page can hold.
std::optional<document::Detection> zone_selection(const document::Rect& frame, float page_height,
                                                  std::uint16_t page) {
  // Written as a negated test so that a side that is not a number is refused too, since
  // comparisons with it are false.
  if (!(frame.w >= minimum_zone_side && frame.h >= minimum_zone_side)) return std::nullopt;
  const double left = frame.x;
  // On a page 800 high, a frame at y 100 with height 50 has its bottom at 650 and its top at 700.
  const double bottom = double{page_height} - (double{frame.y} + frame.h);
  const double right = double{frame.x} + frame.w;
  const double top = double{page_height} - frame.y;
  for (const double corner : {left, bottom, right, top}) {
    if (!is_finite_float(corner)) return std::nullopt;
  }

  document::Detection zone;
  zone.page = page;
  zone.text = "Zone de " + whole_points(frame.w) + " × " + whole_points(frame.h) + " pt";
  zone.category = Category::zone;
  zone.category_label = detect::category_label(Category::zone);
  zone.reason = std::string(zone_reason);
  // Made of the page and the rounded corner, not the size: x 100.4 and y 40.6 on page 2 give
  // "ZONE:2:100:41".
  zone.key =
      "ZONE:" + std::to_string(page) + ":" + whole_points(frame.x) + ":" + whole_points(frame.y);
  zone.rects = {frame};
  zone.enabled = true;
  zone.area = document::Box{static_cast<float>(left), static_cast<float>(bottom),
                            static_cast<float>(right), static_cast<float>(top)};
  return zone;
}

}  // namespace

std::string whole_points(float value) {
  // nearbyint rounds a half to the even neighbour; adding 0 turns -0 into 0.
  const double rounded = std::nearbyint(double{value}) + 0.0;
  // The largest float has 39 digits before the point, so 64 characters leave room for a sign and
  // the final zero.
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", rounded);
  return digits;
}

std::vector<document::Detection> frame_selections(const std::vector<PageChar>& chars, bool ocr,
                                                  float page_height, const FrameRequest& request) {
  std::vector<CharRange> ranges;
  // The drag takes precedence. It gives no range when one of its points is absent or when the
  // press hits no character, and then the frame is used.
  if (const auto words = point_to_point_range(chars, request, page_height)) {
    ranges.push_back(*words);
  } else {
    ranges = frame_ranges(chars, choosing_frame(request.frame, page_height));
  }
  std::vector<document::Detection> selections;
  for (const CharRange range : ranges) {
    if (auto selection = text_selection(chars, ocr, page_height, request.page, range)) {
      selections.push_back(std::move(*selection));
    }
  }
  // Tests the selections, not the ranges, because a range of nothing but white space yields no
  // selection.
  if (selections.empty()) {
    if (auto zone = zone_selection(request.frame, page_height, request.page)) {
      selections.push_back(std::move(*zone));
    }
  }
  return selections;
}

}  // namespace zephane::pdf
