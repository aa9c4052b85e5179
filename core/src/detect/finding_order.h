#pragma once

// Orders and overlap tests over findings.

#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "zephane/detect/finding.h"

namespace zephane::detect {

// Whether the half-open spans [a_start, a_end) and [b_start, b_end) share a byte.
constexpr bool spans_overlap(std::uint64_t a_start, std::uint64_t a_end, std::uint64_t b_start,
                             std::uint64_t b_end) {
  return !(a_end <= b_start || a_start >= b_end);
}

// Spans that share no byte with one another, each tested against a new span and added in
// logarithmic time. Non-empty ones are sorted by start, and so by end as well: the only one
// that can overlap a span is the last that starts before its end. Empty ones overlap a span
// only by standing strictly inside it.
class DisjointSpans {
 public:
  bool overlaps(std::uint64_t start, std::uint64_t end) const {
    const auto after = spans_.lower_bound(end);
    if (after != spans_.begin() && std::prev(after)->second > start) return true;
    const auto point = points_.upper_bound(start);
    return point != points_.end() && *point < end;
  }

  // Adds a span that overlaps none of those added before.
  void add(std::uint64_t start, std::uint64_t end) {
    if (start == end) {
      points_.insert(start);
    } else {
      spans_.emplace(start, end);
    }
  }

 private:
  std::map<std::uint64_t, std::uint64_t> spans_;  // end by start
  std::multiset<std::uint64_t> points_;
};

// Sorts by `start` ascending; findings with the same start keep their order.
void sort_by_start(std::vector<Finding>& findings);

// Rearranges `findings` into `order` (positions into the list, each once), dropping the
// findings whose positions it leaves out.
void apply_order(std::vector<Finding>& findings, const std::vector<std::size_t>& order);

}  // namespace zephane::detect
