#pragma once

// The detections of each block, kept up to date as detections are appended, so a step
// that looks at "the detections in this block" reads only those.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zephane/document/analysis.h"

namespace zephane::office::detail {

// The id of a detection in the block `block_index`: "b{block_index+1}-{kind}{n}".
inline std::string block_detection_id(std::uint32_t block_index, std::string_view kind,
                                      std::uint64_t n) {
  std::string id = "b";
  id += std::to_string(std::uint64_t{block_index} + 1);
  id += '-';
  id += kind;
  id += std::to_string(n);
  return id;
}

class BlockDetections {
 public:
  explicit BlockDetections(std::vector<document::Detection>& detections) : detections_(detections) {
    for (std::size_t i = 0; i < detections_.size(); ++i) note(i);
  }

  bool has(std::uint32_t block) const { return by_block_.contains(block); }

  // Positions in the list of the detections in `block`, in list order.
  const std::vector<std::size_t>& in(std::uint32_t block) const {
    static const std::vector<std::size_t> none;
    const auto found = by_block_.find(block);
    return found == by_block_.end() ? none : found->second;
  }

  document::Detection& at(std::size_t position) { return detections_[position]; }

  void append(document::Detection detection) {
    detections_.push_back(std::move(detection));
    note(detections_.size() - 1);
  }

 private:
  void note(std::size_t position) {
    if (const auto block = detections_[position].block) by_block_[*block].push_back(position);
  }

  std::vector<document::Detection>& detections_;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> by_block_;
};

// Every detection among `positions` that is not treated by default becomes treated, with
// `reason`; the others keep theirs.
inline void enable_with_reason(BlockDetections& detections,
                               const std::vector<std::size_t>& positions,
                               const std::string& reason) {
  for (const std::size_t position : positions) {
    document::Detection& detection = detections.at(position);
    if (detection.enabled) continue;
    detection.enabled = true;
    detection.reason = reason;
  }
}

}  // namespace zephane::office::detail
