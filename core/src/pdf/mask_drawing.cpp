/*
 * Writes the PDF content operators that cover a page's mask items: a filled rectangle for each
 * and, outside `masquer` mode, its label on top. mask_overlay takes the rectangles from drawn_rect
 * and the label positions from place_label, and joins the pieces in item order, so later items
 * paint over earlier ones. Each piece sits between q and Q, which keeps its colour and text state
 * from reaching the next. Labels name the font /F0, which the page's resources must define.
 */
#include "zephane/pdf/mask_drawing.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "zephane/pdf/mask_geometry.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

namespace {

// A number as content operators take it: at most four decimals, no trailing zeros.
std::string number(double value) {
  // Catches NaN and infinity, which are not PDF numbers, and small negatives that would otherwise
  // come out as "-0".
  if (!std::isfinite(value) || std::fabs(value) < 0.00005) return "0";
  char text[48];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string out(text);
  // 12.5 prints as "12.5000" and becomes "12.5"; 100 becomes "100." and then "100". The decimal
  // point stops the trimming before the zeros of the whole part.
  out.erase(out.find_last_not_of('0') + 1);
  if (out.back() == '.') out.pop_back();
  return out;
}

std::string fill_colour(std::uint32_t rgba) {
  // Red is in the lowest byte, hence shifts 0, 8 and 16; a channel of 232 gives 0.9098. The alpha
  // byte is not written.
  const auto channel = [&](int shift) { return number(((rgba >> shift) & 0xFF) / 255.0); };
  return channel(0) + " " + channel(8) + " " + channel(16) + " rg\n";
}

// From (left, bottom) up to (left, top), across to (right, top), down to (right,
// bottom), closed and filled by the non-zero rule.
std::string filled_rect_path(const Box& r, std::uint32_t rgba) {
  const std::string l = number(r[0]), b = number(r[1]), rt = number(r[2]), t = number(r[3]);
  return "q\n" + fill_colour(rgba) + l + " " + b + " m\n" + l + " " + t + " l\n" + rt + " " + t +
         " l\n" + rt + " " + b + " l\nh\nf\nQ\n";
}

// A literal string of Windows-1252 bytes.
std::string string_literal(std::string_view utf8) {
  std::string out = "(";
  for (const char c : text::encode_windows_1252(utf8)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      // "é" is byte 0xE9 and comes out as \351. Always three octal digits, so that a digit
      // following it in the text is not read as part of the escape.
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + ")";
}

// The Tm matrix turns the text anticlockwise about its baseline start: 90 degrees gives "0 1 -1 0"
// before the position.
std::string label_text(std::string_view label, const LabelPlacement& place) {
  const double theta = place.angle * std::numbers::pi / 180;
  const double c = place.angle != 0 ? std::cos(theta) : 1;
  const double s = place.angle != 0 ? std::sin(theta) : 0;
  return "q\n" + fill_colour(label_text_colour) + "BT\n/F0 " + number(place.size) + " Tf\n" +
         number(c) + " " + number(s) + " " + number(-s) + " " + number(c) + " " + number(place.x) +
         " " + number(place.y) + " Tm\n" + string_literal(label) + " Tj\nET\nQ\n";
}

}  // namespace

Result<std::string> mask_overlay(std::span<const MaskItem> items,
                                 const std::vector<PageChar>& chars, exporting::ExportMode mode,
                                 const LabelMeasure& measure) {
  std::string content;
  for (const MaskItem& item : items) {
    if (mode == exporting::ExportMode::masquer) {
      // In this mode the label is neither measured nor written.
      content += filled_rect_path(drawn_rect(item), mask_colour);
      continue;
    }
    content += filled_rect_path(drawn_rect(item), label_box_colour);
    if (!item.label) continue;
    const Result<LabelPlacement> place = place_label(item, chars, *item.label, measure);
    // A failed measure gives up the whole overlay, including what was already built.
    if (!place) return fail(place.error());
    content += label_text(*item.label, *place);
  }
  return content;
}

}  // namespace zephane::pdf
