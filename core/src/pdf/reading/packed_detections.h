#pragma once

// A page's detections as the search of a document leaves them, until every page is
// searched.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/detect/category.h"
#include "zephane/detect/finding.h"
#include "zephane/detect/name_keys.h"
#include "zephane/document/analysis.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

// The detections packed into bytes, in about a quarter of their memory: a long document's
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

  // The text and key of each detection of a person, in order, appended to `persons`: views
  // of these bytes.
  void add_persons(std::vector<detect::PersonName>& persons) const;

  // The detections, in the order added, appended to `detections`. Those of a person take
  // their key from the front of `person_keys`, which moves past them.
  void unpack_into(std::vector<document::Detection>& detections,
                   std::span<std::string>& person_keys) const;

 private:
  // One detection as its bytes hold it.
  struct Packed {
    std::uint64_t number;
    std::uint64_t start;
    std::uint64_t end;
    bool enabled;
    detect::Category category;
    std::string_view text;
    std::string_view reason;
    std::string_view key;
    std::uint64_t spans;
    const unsigned char* boxes;  // each as its four edges' bits
  };
  static Packed read(const unsigned char*& in);

  std::string bytes_;
  std::size_t count_ = 0;
  std::uint16_t page_ = 0;
  float height_ = 0;
  bool ocr_ = false;
};

}  // namespace zephane::pdf
