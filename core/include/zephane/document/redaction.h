#pragma once

// What the export of one document hands to its writers and gets back from them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/document/analysis.h"

namespace zephane::document {

enum class ExportMode : std::uint8_t {
  masquer,        // black blocks in PDF outputs, masks in Office outputs
  pseudonymiser,  // labels such as "[PERSONNE_1]" in place of the values
};

// One treated detection as the writers receive it; every member but `label` is the
// detection's own.
struct Redaction {
  std::uint16_t page = 0;
  // Page characters or block characters, end exclusive; both 0 for a detection read by
  // OCR, whose `boxes` say what to cover.
  std::uint64_t char_start = 0;
  std::uint64_t char_end = 0;
  std::vector<Box> boxes{};
  std::optional<Box> area{};
  std::optional<std::uint32_t> block{};
  std::optional<std::string> cell{};
  std::optional<std::string> general{};
  std::optional<std::string> label{};  // pseudonymiser mode only, never with `general`
  friend bool operator==(const Redaction&, const Redaction&) = default;
};

// What a writer did; members in the order the interface receives them.
struct ExportReport {
  std::uint64_t zones = 0;  // rectangles covered (PDF), treatments applied (Office)
  std::uint64_t text_objects_rewritten = 0;
  std::uint64_t images_modified = 0;
  std::uint64_t annotations_removed = 0;
  std::vector<std::string> warnings{};  // the PDF writer's page warnings
  friend bool operator==(const ExportReport&, const ExportReport&) = default;
};

}  // namespace zephane::document
