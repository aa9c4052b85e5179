#include "pdf/masking/mask_drawing.h"

#include "pdf/content_operators.h"
#include "pdf/masking/mask_geometry.h"

namespace zephane::pdf {

namespace {

using detail::append_content_number;

// From (left, bottom) up to (left, top), across to (right, top), down to (right,
// bottom), closed and filled by the non-zero rule; `fill` is its colour operator. Written
// at the end of `out`: a page has hundreds of them.
void append_filled_rect_path(std::string& out, const document::Box& r, std::string_view fill) {
  const auto point = [&](float x, float y, std::string_view op) {
    append_content_number(out, x);
    out += ' ';
    append_content_number(out, y);
    out += op;
  };
  out += "q\n";
  out += fill;
  point(r[0], r[1], " m\n");
  point(r[0], r[3], " l\n");
  point(r[2], r[3], " l\n");
  point(r[2], r[1], " l\nh\nf\nQ\n");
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
  const std::string fill = detail::fill_colour_operator(
      mode == document::ExportMode::masquer ? mask_colour : label_box_colour);
  for (const MaskItem& item : items) {
    append_filled_rect_path(content, drawn_rect(item), fill);
    if (mode == document::ExportMode::masquer || !item.label) continue;
    const Result<LabelPlacement> place = place_label(item, chars, *item.label, measure);
    if (!place) return fail(place.error());
    content += label_text(*item.label, *place);
  }
  return content;
}

}  // namespace zephane::pdf
