/*
 * Compares the findings of the source's second reading with the glyphs drawn in the copy, and
 * words the problems in French. DrawnGlyphs sorts the copy's glyphs by x once, so that a lookup
 * scans only a narrow band. untreated_in asks it about a finding's glyphs until one is still
 * drawn, then reports the finding through untreated_whole.
 */
#include "export/untreated_glyphs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zephane/text/unicode.h"

namespace zephane::exporting {

namespace {

// A glyph kept by the export keeps its font and position; the copy's content writes its
// numbers again, which moves it by far less than this.
constexpr float same_place = 0.25f;

// The axes are compared apart: an origin moved by 0.2 in both x and y still matches, one moved by
// 0.3 in x does not.
bool at_same_place(const pdf::ReadGlyph& a, const pdf::ReadGlyph& b) {
  return a.code_point == b.code_point && std::fabs(a.origin[0] - b.origin[0]) <= same_place &&
         std::fabs(a.origin[1] - b.origin[1]) <= same_place;
}

float origin_x(const pdf::ReadGlyph& glyph) { return glyph.origin[0]; }

// Boxes count y from the page's bottom: {10, 700, 60, 712} on a page 842 high becomes x 10, y 130,
// width 50, height 12.
document::Rect from_top_left(const document::Box& box, float page_height) {
  return {box[0], page_height - box[3], box[2] - box[0], box[3] - box[1]};
}

}  // namespace

DrawnGlyphs::DrawnGlyphs(const pdf::SecondReading& copy) : by_x_(copy.glyphs) {
  std::ranges::sort(by_x_, {}, origin_x);
}

bool DrawnGlyphs::draws(const pdf::ReadGlyph& glyph) const {
  // Needs the constructor's order. For x = 100 the scan runs from 99.75 to 100.25.
  auto it = std::ranges::lower_bound(by_x_, glyph.origin[0] - same_place, {}, origin_x);
  for (; it != by_x_.end() && it->origin[0] <= glyph.origin[0] + same_place; ++it) {
    if (at_same_place(glyph, *it)) return true;
  }
  return false;
}

UntreatedValue untreated_whole(const pdf::SecondFinding& finding) {
  UntreatedValue value{.page = finding.page,
                       .text = std::string(text::trim_white_space(finding.finding.text)),
                       .category = finding.finding.category,
                       .key = finding.finding.key,
                       .glyphs = {}};
  for (const pdf::ReadGlyph& glyph : finding.glyphs) {
    value.glyphs.push_back(from_top_left(glyph.box, finding.page_height));
  }
  return value;
}

std::optional<UntreatedValue> untreated_in(const pdf::SecondFinding& finding,
                                           const DrawnGlyphs& copy) {
  // False for a finding without glyphs, which is then not reported.
  const bool shown = std::ranges::any_of(
      finding.glyphs, [&](const pdf::ReadGlyph& glyph) { return copy.draws(glyph); });
  if (!shown) return std::nullopt;
  return untreated_whole(finding);
}

std::string untreated_problem(const UntreatedValue& value) {
  return "« " + value.text + " » (page " + std::to_string(value.page + 1) +
         ") n'est pas traité : une seconde lecture de la page le trouve.";
}

std::string unread_again_problem(std::uint16_t page, std::string_view cause) {
  std::string problem =
      "La page " + std::to_string(page + 1) + " n'a pas pu être lue une seconde fois";
  if (!cause.empty()) problem += " (" + std::string(cause) + ")";
  return problem + " : ce qu'elle montre n'a pas été vérifié.";
}

}  // namespace zephane::exporting
