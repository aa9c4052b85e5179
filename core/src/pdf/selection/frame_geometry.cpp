/*
 * Maps the points and frames of a selection to ranges of characters. These arrive with y measured
 * down from the top of the page, and page_position and choosing_frame turn them to the upward axis
 * of the character boxes before any comparison. A drag takes the characters at its two ends and
 * widens the range to whole words; a frame takes runs of characters whose middles it holds. Ranges
 * are half open and index the list of characters that was passed in.
 */
#include "pdf/selection/frame_geometry.h"

#include <algorithm>
#include <cmath>

#include "zephane/pdf/text_layer.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

namespace {

constexpr double hit_margin = 1.5;
constexpr double minimum_frame_height = 6;
constexpr double line_weight = 8;

// How far a point lies outside [low, high] on one axis; 0 inside.
double gap(double value, double low, double high) {
  if (value < low) return low - value;
  if (value > high) return value - high;
  return 0;
}

// The middle of the box decides, so a frame that clips the edge of a neighbouring character does
// not take it.
bool is_inside(const PageChar& c, const PageFrame& frame) {
  if (!c.box) return false;
  const auto [left, bottom, right, top] = *c.box;
  const double x = (double{left} + right) / 2;
  const double y = (double{bottom} + top) / 2;
  return frame.left <= x && x <= frame.right && frame.bottom <= y && y <= frame.top;
}

bool is_blank(const PageChar& c) {
  return !c.text.empty() && text::trim_white_space(c.text).empty();
}

}  // namespace

PagePosition page_position(PagePoint point, float page_height) {
  return {point.x, double{page_height} - point.y};
}

PageFrame choosing_frame(const document::Rect& frame, float page_height) {
  double y = frame.y;
  double h = frame.h;
  // A flat frame is thickened evenly about its middle, so a nearly horizontal stroke can still
  // hold the middles of characters. At y 100 with height 2 it becomes y 98 with height 6, which on
  // a page 800 high spans 696 to 702.
  if (h < minimum_frame_height) {
    y -= (minimum_frame_height - h) / 2;
    h = minimum_frame_height;
  }
  return {.left = frame.x,
          .bottom = double{page_height} - (y + h),
          .right = double{frame.x} + frame.w,
          .top = double{page_height} - y};
}

// A mark's empty text is not blank, so a mark with a box can be hit.
bool is_candidate(const PageChar& c) { return !c.generated && c.box && !is_blank(c); }

// Where widened boxes overlap, the earliest character in the list wins, not the closest.
std::optional<std::size_t> first_hit(const std::vector<PageChar>& chars, PagePosition point) {
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const PageChar& c = chars[i];
    if (!is_candidate(c)) continue;
    const auto [left, bottom, right, top] = *c.box;
    if (left - hit_margin <= point.x && point.x <= right + hit_margin &&
        bottom - hit_margin <= point.y && point.y <= top + hit_margin) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> nearest_candidate(const std::vector<PageChar>& chars,
                                             PagePosition point) {
  std::optional<std::size_t> nearest;
  double shortest = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const PageChar& c = chars[i];
    if (!is_candidate(c)) continue;
    const auto [left, bottom, right, top] = *c.box;
    // Vertical distance counts eight times, which favours the line of the point: a character 30 to
    // the side scores 30, one 5 below scores 40.
    const double distance = gap(point.x, left, right) + line_weight * gap(point.y, bottom, top);
    // A box with a coordinate that is not a number is nowhere.
    if (std::isnan(distance)) continue;
    // The strict comparison keeps the earlier character on a tie.
    if (!nearest || distance < shortest) {
      nearest = i;
      shortest = distance;
    }
  }
  return nearest;
}

// `a` and `b` may come in either order, but both must be valid indices. A bound moves only between
// two word-like characters, so a range that starts on a comma does not draw in the word before it.
// In "un mot", index 4 alone widens to {3, 6}.
CharRange widened_to_words(const std::vector<PageChar>& chars, std::size_t a, std::size_t b) {
  std::size_t start = std::min(a, b);
  std::size_t end = std::max(a, b) + 1;
  while (start > 0 && is_word_like(chars[start - 1]) && is_word_like(chars[start])) --start;
  while (end < chars.size() && is_word_like(chars[end]) && is_word_like(chars[end - 1])) ++end;
  return {start, end};
}

std::optional<CharRange> point_to_point_range(const std::vector<PageChar>& chars,
                                              const FrameRequest& request, float page_height) {
  if (!request.depart || !request.arrivee) return std::nullopt;
  const std::optional<std::size_t> pressed =
      first_hit(chars, page_position(*request.depart, page_height));
  if (!pressed) return std::nullopt;
  const PagePosition release = page_position(*request.arrivee, page_height);
  std::optional<std::size_t> released = first_hit(chars, release);
  // Only the press has to hit a character. A release in a margin or between lines goes to the
  // nearest one, so the drag still selects text.
  if (!released) released = nearest_candidate(chars, release);
  return widened_to_words(chars, *pressed, released.value_or(*pressed));
}

std::vector<CharRange> frame_ranges(const std::vector<PageChar>& chars, const PageFrame& frame) {
  std::vector<CharRange> ranges;
  std::size_t i = 0;
  while (i < chars.size()) {
    if (!is_inside(chars[i], frame) || is_blank(chars[i])) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    // Generated characters are crossed, but `end` moves only on a character inside the frame, so
    // trailing ones stay out. With 4 and 6 inside, 5 and 7 generated and 8 outside, the range is
    // {4, 7}.
    for (std::size_t next = end; next < chars.size(); ++next) {
      if (is_inside(chars[next], frame)) {
        end = next + 1;
      } else if (!chars[next].generated) {
        break;
      }
    }
    ranges.push_back({i, end});
    i = end;
  }
  return ranges;
}

}  // namespace zephane::pdf
