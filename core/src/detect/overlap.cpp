#include <algorithm>
#include <numeric>

#include "detect/finding_order.h"
#include "detect/reasons.h"
#include "zephane/detect/detect.h"

namespace zephane::detect {

int finding_priority(const Finding& finding) {
  return finding.reason.starts_with(user_reason_prefix) ? 100 : category_priority(finding.category);
}

std::vector<Finding> resolve_overlaps(std::vector<Finding> findings) {
  // Positions into the list are sorted and kept, so each finding moves once, at the end.
  std::vector<int> priorities;
  priorities.reserve(findings.size());
  for (const Finding& finding : findings) priorities.push_back(finding_priority(finding));
  std::vector<std::size_t> order(findings.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (priorities[a] != priorities[b]) return priorities[a] > priorities[b];
    const std::uint64_t la = findings[a].end - findings[a].start;
    const std::uint64_t lb = findings[b].end - findings[b].start;
    if (la != lb) return la > lb;
    return findings[a].start < findings[b].start;
  });
  std::vector<std::size_t> kept;
  for (const std::size_t candidate : order) {
    const Finding& c = findings[candidate];
    const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](std::size_t k) {
      return spans_overlap(c.start, c.end, findings[k].start, findings[k].end);
    });
    if (!overlaps) kept.push_back(candidate);
  }
  std::stable_sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) {
    return findings[a].start < findings[b].start;
  });
  apply_order(findings, kept);
  return findings;
}

}  // namespace zephane::detect
