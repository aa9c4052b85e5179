#include <algorithm>
#include <numeric>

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
int effective_priority(const Finding& finding, const std::vector<const Finding*>& user_terms) {
  const int priority = finding_priority(finding);
  if (is_user_term(finding)) return priority;
  const bool holds_user_term = std::any_of(user_terms.begin(), user_terms.end(),
                                           [&](const Finding* term) { return strictly_holds(finding, *term); });
  return holds_user_term ? std::max(priority, finding_priority_of_user_terms) : priority;
}

}  // namespace

int finding_priority(const Finding& finding) {
  return is_user_term(finding) ? finding_priority_of_user_terms : category_priority(finding.category);
}

std::vector<Finding> resolve_overlaps(std::vector<Finding> findings) {
  // Positions into the list are sorted and kept, so each finding moves once, at the end.
  std::vector<int> priorities;
  priorities.reserve(findings.size());
  std::vector<const Finding*> user_terms;
  for (const Finding& finding : findings) {
    if (is_user_term(finding)) user_terms.push_back(&finding);
  }
  for (const Finding& finding : findings) {
    priorities.push_back(effective_priority(finding, user_terms));
  }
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
