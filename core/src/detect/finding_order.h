#pragma once

// Orders and overlap tests over findings.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "zephane/detect/finding.h"

namespace zephane::detect {

// Whether the half-open spans [a_start, a_end) and [b_start, b_end) share a byte.
constexpr bool spans_overlap(std::uint64_t a_start, std::uint64_t a_end, std::uint64_t b_start,
                             std::uint64_t b_end) {
  return !(a_end <= b_start || a_start >= b_end);
}

// Spans that share no byte with one another, each tested against a new span in logarithmic
// time. Non-empty ones are sorted by start, and so by end as well: the only one that can
// overlap a span is the last that starts before its end. Empty ones overlap a span only by
// standing strictly inside it.
class DisjointSpans {
 public:
  bool overlaps(std::uint64_t start, std::uint64_t end) const {
    const auto after = first_starting_at_or_after(end);
    if (after != spans_.begin() && std::prev(after)->second > start) return true;
    const auto point = std::upper_bound(points_.begin(), points_.end(), start);
    return point != points_.end() && *point < end;
  }

  // Adds a span that overlaps none of those added before.
  void add(std::uint64_t start, std::uint64_t end) {
    if (start == end) {
      points_.insert(std::upper_bound(points_.begin(), points_.end(), start), start);
    } else {
      spans_.insert(first_starting_at_or_after(end), {start, end});
    }
  }

 private:
  using Span = std::pair<std::uint64_t, std::uint64_t>;

  std::vector<Span>::const_iterator first_starting_at_or_after(std::uint64_t at) const {
    return std::partition_point(spans_.begin(), spans_.end(),
                                [&](const Span& span) { return span.first < at; });
  }

  std::vector<Span> spans_;
  std::vector<std::uint64_t> points_;
};

// Sorts by `start` ascending; findings with the same start keep their order.
void sort_by_start(std::vector<Finding>& findings);

// Rearranges `findings` into `order` (positions into the list, each once), dropping the
// findings whose positions it leaves out.
void apply_order(std::vector<Finding>& findings, const std::vector<std::size_t>& order);

}  // namespace zephane::detect
