#pragma once

// Which characters of a page a drag or a drawn frame takes. Positions are indexes into
// the page's character list (page_text_layer), in its reading order. Everything here
// is pure and may run on any thread.

#include <cstddef>
#include <optional>
#include <vector>

#include "zephane/document/analysis.h"
#include "zephane/pdf/frame_selection.h"
#include "zephane/pdf/page_char.h"

namespace zephane::pdf {

// Positions [start, end) of the character list.
struct CharRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const CharRange&, const CharRange&) = default;
};

// A point in the page's own coordinates (origin at the bottom left, y up). Doubles, so
// that no sum or difference of the interface's floats overflows.
struct PagePosition {
  double x = 0;
  double y = 0;
};

// A frame in the page's own coordinates, bounds included.
struct PageFrame {
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;
};

// The interface's point on a page `page_height` points tall.
PagePosition page_position(PagePoint point, float page_height);

// The frame that chooses characters: made 6 points tall around its vertical middle when
// it is less; its width as drawn.
PageFrame choosing_frame(const document::Rect& frame, float page_height);

// Drawn by the page (not generated), boxed, and not blank.
bool is_candidate(const PageChar& c);

// The first candidate whose box, widened by 1.5 points on every side, holds the point.
std::optional<std::size_t> first_hit(const std::vector<PageChar>& chars, PagePosition point);

// The candidate nearest to the point, a line away weighing eight times a word away
// (horizontal gap plus 8 × vertical gap to its box); the earlier one of equals.
std::optional<std::size_t> nearest_candidate(const std::vector<PageChar>& chars,
                                             PagePosition point);

// From position `a` to position `b` (either order, both included), widened on both
// sides to whole words.
CharRange widened_to_words(const std::vector<PageChar>& chars, std::size_t a, std::size_t b);

// The words from the character under `depart` to the one under, or nearest to,
// `arrivee`; none unless both points are given and `depart` hits a character.
std::optional<CharRange> point_to_point_range(const std::vector<PageChar>& chars,
                                              const FrameRequest& request, float page_height);

// One range per run of characters whose box centres lie inside the frame: a run opens on
// a non-blank character inside, grows over every later one inside, passes over the
// generated ones, and stops at any other.
std::vector<CharRange> frame_ranges(const std::vector<PageChar>& chars, const PageFrame& frame);

}  // namespace zephane::pdf
