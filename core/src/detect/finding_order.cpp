#include "detect/finding_order.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace zephane::detect {

void apply_order(std::vector<Finding>& findings, const std::vector<std::size_t>& order) {
  std::vector<Finding> ordered;
  ordered.reserve(order.size());
  for (const std::size_t index : order) ordered.push_back(std::move(findings[index]));
  findings = std::move(ordered);
}

void sort_by_start(std::vector<Finding>& findings) {
  const auto by_start = [](const Finding& a, const Finding& b) { return a.start < b.start; };
  if (std::is_sorted(findings.begin(), findings.end(), by_start)) return;
  // The starts are sorted with the positions rather than the findings, whose strings would
  // move at every step; the positions break ties, which gives the same stable order.
  std::vector<std::pair<std::uint64_t, std::size_t>> keys;
  keys.reserve(findings.size());
  for (std::size_t k = 0; k < findings.size(); ++k) keys.emplace_back(findings[k].start, k);
  std::sort(keys.begin(), keys.end());
  std::vector<std::size_t> order;
  order.reserve(keys.size());
  for (const auto& [start, position] : keys) order.push_back(position);
  apply_order(findings, order);
}

}  // namespace zephane::detect
