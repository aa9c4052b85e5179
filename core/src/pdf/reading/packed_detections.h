#pragma once

// A page's detections as the search of a document leaves them, until every page is
// searched.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zephane/detect/finding.h"
#include "zephane/document/analysis.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

// The detections packed into bytes, in about a third of their memory: a long document's
// list is made at its exact size once the search's tables are gone, each page's bytes
// given back as its detections are made.
class PackedDetections {
 public:
  PackedDetections() = default;
  // On page `page`, of height `height`, read by OCR or not.
  PackedDetections(std::uint16_t page, float height, bool ocr);

  // The finding numbered `number` on the page, over characters `start` to `end`, on `spans`
  // (its boxes given their OCR margins already on a page read by OCR).
  void add(std::size_t number, std::uint64_t start, std::uint64_t end,
           const detect::Finding& finding, std::span<const SpanRect> spans);

  std::size_t count() const { return count_; }

  // The detections, in the order added, appended to `detections`.
  void unpack_into(std::vector<document::Detection>& detections) const;

 private:
  std::string bytes_;
  std::size_t count_ = 0;
  std::uint16_t page_ = 0;
  float height_ = 0;
  bool ocr_ = false;
};

}  // namespace zephane::pdf
