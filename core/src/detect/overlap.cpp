#include <algorithm>

#include "detect/finding_order.h"
#include "detect/reasons.h"
#include "zephane/detect/detect.h"

namespace zephane::detect {

namespace {

bool is_user_term(const Finding& finding) { return finding.reason.starts_with(user_reason_prefix); }

bool strictly_holds(const Finding& outer, const Finding& inner) {
  return outer.start <= inner.start && inner.end <= outer.end &&
         outer.end - outer.start > inner.end - inner.start;
}

// A finding of the rules that wholly holds one of the user's own terms ranks with the term:
// cutting it out around the term would leave the rest of it (an e-mail address round a
// surname, the first name before it) readable, while keeping it hides the term as well.
int effective_priority(const Finding& finding, const std::vector<Finding>& all) {
  const int priority = finding_priority(finding);
  if (is_user_term(finding)) return priority;
  const bool holds_user_term = std::any_of(all.begin(), all.end(), [&](const Finding& other) {
    return is_user_term(other) && strictly_holds(finding, other);
  });
  return holds_user_term ? std::max(priority, finding_priority_of_user_terms) : priority;
}

}  // namespace

int finding_priority(const Finding& finding) {
  return is_user_term(finding) ? finding_priority_of_user_terms : category_priority(finding.category);
}

std::vector<Finding> resolve_overlaps(std::vector<Finding> findings) {
  struct Ranked {
    int priority;
    Finding finding;
  };
  std::vector<Ranked> ranked;
  ranked.reserve(findings.size());
  for (const Finding& finding : findings) {
    ranked.push_back({effective_priority(finding, findings), finding});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.priority != b.priority) return a.priority > b.priority;
    const std::uint64_t la = a.finding.end - a.finding.start;
    const std::uint64_t lb = b.finding.end - b.finding.start;
    if (la != lb) return la > lb;
    return a.finding.start < b.finding.start;
  });
  std::vector<Finding> kept;
  for (Ranked& candidate : ranked) {
    const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const Finding& k) {
      return spans_overlap(candidate.finding.start, candidate.finding.end, k.start, k.end);
    });
    if (!overlaps) kept.push_back(std::move(candidate.finding));
  }
  sort_by_start(kept);
  return kept;
}

}  // namespace zephane::detect
