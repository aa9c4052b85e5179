#pragma once

// Orders and overlap tests over findings.

#include <vector>

#include "zephane/detect/finding.h"

namespace zephane::detect {

// Whether the half-open spans [a_start, a_end) and [b_start, b_end) share a byte.
constexpr bool spans_overlap(std::uint64_t a_start, std::uint64_t a_end, std::uint64_t b_start,
                             std::uint64_t b_end) {
  return !(a_end <= b_start || a_start >= b_end);
}

// Sorts by `start` ascending; findings with the same start keep their order.
void sort_by_start(std::vector<Finding>& findings);

// Rearranges `findings` into `order` (positions into the list, each once), dropping the
// findings whose positions it leaves out.
void apply_order(std::vector<Finding>& findings, const std::vector<std::size_t>& order);

}  // namespace zephane::detect
