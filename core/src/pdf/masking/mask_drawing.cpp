#include "pdf/masking/mask_drawing.h"

#include "pdf/content_operators.h"
#include "pdf/masking/mask_geometry.h"

namespace zephane::pdf {

namespace {

using detail::content_number;

// From (left, bottom) up to (left, top), across to (right, top), down to (right,
// bottom), closed and filled by the non-zero rule.
std::string filled_rect_path(const document::Box& r, std::uint32_t rgba) {
  const std::string l = content_number(r[0]), b = content_number(r[1]), rt = content_number(r[2]),
                    t = content_number(r[3]);
  return "q\n" + detail::fill_colour_operator(rgba) + l + " " + b + " m\n" + l + " " + t + " l\n" +
         rt + " " + t + " l\n" + rt + " " + b + " l\nh\nf\nQ\n";
}

std::string label_text(std::string_view label, const LabelPlacement& place) {
  return detail::text_object("F0", place.size, place.x, place.y, place.angle, label_text_colour,
                             detail::windows_1252_literal(label));
}

}  // namespace

Result<std::string> mask_overlay(std::span<const MaskItem> items,
                                 const std::vector<PageChar>& chars, document::ExportMode mode,
                                 const LabelMeasure& measure) {
  std::string content;
  for (const MaskItem& item : items) {
    if (mode == document::ExportMode::masquer) {
      content += filled_rect_path(drawn_rect(item), mask_colour);
      continue;
    }
    content += filled_rect_path(drawn_rect(item), label_box_colour);
    if (!item.label) continue;
    const Result<LabelPlacement> place = place_label(item, chars, *item.label, measure);
    if (!place) return fail(place.error());
    content += label_text(*item.label, *place);
  }
  return content;
}

}  // namespace zephane::pdf
