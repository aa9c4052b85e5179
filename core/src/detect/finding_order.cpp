#include "detect/finding_order.h"

#include <algorithm>

namespace zephane::detect {

void sort_by_start(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.start < b.start; });
}

}  // namespace zephane::detect
