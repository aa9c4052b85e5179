#include <algorithm>

#include "detect/finding_order.h"
#include "detect/reasons.h"
#include "zephane/detect/detect.h"

namespace zephane::detect {

int finding_priority(const Finding& finding) {
  return finding.reason.starts_with(user_reason_prefix) ? 100 : category_priority(finding.category);
}

std::vector<Finding> resolve_overlaps(std::vector<Finding> findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    const int pa = finding_priority(a);
    const int pb = finding_priority(b);
    if (pa != pb) return pa > pb;
    const std::uint64_t la = a.end - a.start;
    const std::uint64_t lb = b.end - b.start;
    if (la != lb) return la > lb;
    return a.start < b.start;
  });
  std::vector<Finding> kept;
  for (Finding& candidate : findings) {
    const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const Finding& k) {
      return spans_overlap(candidate.start, candidate.end, k.start, k.end);
    });
    if (!overlaps) kept.push_back(std::move(candidate));
  }
  sort_by_start(kept);
  return kept;
}

}  // namespace zephane::detect
