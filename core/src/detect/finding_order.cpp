#include "detect/finding_order.h"

#include <algorithm>
#include <numeric>

namespace zephane::detect {

void apply_order(std::vector<Finding>& findings, const std::vector<std::size_t>& order) {
  std::vector<Finding> ordered;
  ordered.reserve(order.size());
  for (const std::size_t index : order) ordered.push_back(std::move(findings[index]));
  findings = std::move(ordered);
}

void sort_by_start(std::vector<Finding>& findings) {
  // The positions are sorted rather than the findings, whose strings would move at every
  // step; the order is the same stable one.
  std::vector<std::size_t> order(findings.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return findings[a].start < findings[b].start;
  });
  apply_order(findings, order);
}

}  // namespace zephane::detect
