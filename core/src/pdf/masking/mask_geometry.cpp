/*
 * Turns a page's redactions into rectangles to cover, then widens them for drawing or for painting
 * image pixels. The items keep the rectangles as given, and each use adds its own margin
 * afterwards.
 */
#include "pdf/masking/mask_geometry.h"

#include <algorithm>

#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

namespace {

constexpr float line_margin = 0.5f;
constexpr float zone_margin = 1.2f;
constexpr float image_margin = 0.6f;

// Puts the corners in order first: {10, 20, 5, 8} with margin 0.5 gives {4.5, 7.5, 10.5, 20.5}.
document::Box widened(const document::Box& r, float margin) {
  return {std::min(r[0], r[2]) - margin, std::min(r[1], r[3]) - margin,
          std::max(r[0], r[2]) + margin, std::max(r[1], r[3]) + margin};
}

}  // namespace

std::vector<MaskItem> make_mask_items(std::span<const document::Redaction> page_redactions,
                                      const std::vector<PageChar>& chars) {
  std::vector<MaskItem> items;
  for (const document::Redaction& redaction : page_redactions) {
    // A redaction spread over three lines shows its label once, on the first.
    const auto labelled = [&](bool first) { return first ? redaction.label : std::nullopt; };
    bool first = true;
    for (const SpanRect& line : span_rects(chars, redaction.char_start, redaction.char_end)) {
      items.push_back({line.box, line.first, labelled(first)});
      first = false;
    }
    if (redaction.area) items.push_back({*redaction.area, std::nullopt, redaction.label});
    // Starts again for the OCR boxes, so their first one carries the label even if a text line
    // already did.
    first = true;
    for (const document::Box& box : redaction.boxes) {
      items.push_back({box, std::nullopt, labelled(first)});
      first = false;
    }
  }
  return items;
}

document::Box drawn_rect(const MaskItem& item) {
  // The anchor is what tells a text line from a zone or an OCR box.
  return widened(item.rect, item.anchor ? line_margin : zone_margin);
}

std::vector<document::Box> image_areas(std::span<const MaskItem> items) {
  std::vector<document::Box> areas;
  areas.reserve(items.size());
  for (const MaskItem& item : items) areas.push_back(widened(item.rect, image_margin));
  return areas;
}

}  // namespace zephane::pdf
