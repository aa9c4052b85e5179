#pragma once

// Which findings of the source's second reading the check keeps for its comparison with
// the copy: those treated by default, of the kinds the export treats (a kind the analysis
// found is treated when one of its detections is), that are no value the user kept, and
// whose glyphs the treated detections do not all cover.

#include <array>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "zephane/detect/category.h"
#include "zephane/document/analysis.h"
#include "zephane/pdf/second_reading.h"

namespace zephane::exporting {

class SecondReadingScope {
 public:
  // treated[i] says whether detections[i] is treated.
  SecondReadingScope(std::span<const document::Detection> detections,
                     const std::vector<bool>& treated);

  // Whether to compare the finding with the copy; what the user kept of it is dropped from
  // its glyphs. Any thread, at once.
  bool is_candidate(pdf::SecondFinding& finding) const;

 private:
  std::array<bool, detect::category_count> treated_kinds_{};
  std::unordered_set<std::string> kept_values_;  // normalised
  // By page, from the page's top left: the rectangles of the treated detections and of
  // those the user left untreated.
  std::vector<std::vector<document::Rect>> treated_;
  std::vector<std::vector<document::Rect>> kept_;
};

}  // namespace zephane::exporting
