#pragma once

// The kinds of data a verification still finds, gathered as the problems are named.

#include <array>
#include <vector>

#include "zephane/detect/category.h"

namespace zephane::exporting {

class FoundKinds {
 public:
  void add(detect::Category category) { found_[static_cast<std::size_t>(category)] = true; }

  // Each kind found once, in category order.
  std::vector<detect::Category> in_order() const {
    std::vector<detect::Category> kinds;
    for (std::size_t c = 0; c < found_.size(); ++c) {
      if (found_[c]) kinds.push_back(static_cast<detect::Category>(c));
    }
    return kinds;
  }

 private:
  std::array<bool, detect::category_count> found_{};
};

}  // namespace zephane::exporting
