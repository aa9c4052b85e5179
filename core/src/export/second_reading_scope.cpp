#include "export/second_reading_scope.h"

#include <algorithm>

#include "export/match_text.h"

namespace zephane::exporting {

namespace {

// How far outside a detection's rectangle a glyph's middle may lie and still be its: the
// two readings measure a glyph's height apart.
constexpr float margin = 1;

struct Point {
  float x = 0;
  float y = 0;
};

// The middle of a glyph, from the page's top left.
Point middle(const pdf::ReadGlyph& glyph, float page_height) {
  return {(glyph.box[0] + glyph.box[2]) / 2, page_height - (glyph.box[1] + glyph.box[3]) / 2};
}

bool inside(const Point& p, const document::Rect& r) {
  return r.x - margin <= p.x && p.x <= r.x + r.w + margin && r.y - margin <= p.y &&
         p.y <= r.y + r.h + margin;
}

// The rectangles that come near the finding's glyphs: a page holds many.
std::vector<document::Rect> near(const pdf::SecondFinding& finding,
                                 std::span<const document::Rect> rects) {
  std::vector<document::Rect> close;
  if (rects.empty() || finding.glyphs.empty()) return close;
  Point low = middle(finding.glyphs.front(), finding.page_height);
  Point high = low;
  for (const pdf::ReadGlyph& glyph : finding.glyphs) {
    const Point p = middle(glyph, finding.page_height);
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  for (const document::Rect& r : rects) {
    if (r.x - margin <= high.x && low.x <= r.x + r.w + margin && r.y - margin <= high.y &&
        low.y <= r.y + r.h + margin) {
      close.push_back(r);
    }
  }
  return close;
}

bool in_any(const pdf::ReadGlyph& glyph, float page_height, std::span<const document::Rect> rects) {
  const Point p = middle(glyph, page_height);
  return std::ranges::any_of(rects, [&](const document::Rect& r) { return inside(p, r); });
}

std::span<const document::Rect> on_page(const std::vector<std::vector<document::Rect>>& by_page,
                                        std::size_t page) {
  return page < by_page.size() ? std::span<const document::Rect>(by_page[page])
                               : std::span<const document::Rect>();
}

}  // namespace

SecondReadingScope::SecondReadingScope(std::span<const document::Detection> detections,
                                       const std::vector<bool>& treated) {
  // A kind the analysis did not find is treated as its findings say; one it found is
  // treated when the user treats one of its detections at least.
  treated_kinds_.fill(true);
  std::array<bool, detect::category_count> some_treated{};
  for (std::size_t i = 0; i < detections.size(); ++i) {
    const auto kind = static_cast<std::size_t>(detections[i].category);
    treated_kinds_[kind] = false;
    some_treated[kind] = some_treated[kind] || treated[i];
  }
  for (std::size_t c = 0; c < treated_kinds_.size(); ++c) {
    treated_kinds_[c] = treated_kinds_[c] || some_treated[c];
  }
  for (std::size_t i = 0; i < detections.size(); ++i) {
    const document::Detection& detection = detections[i];
    auto& by_page = treated[i] ? treated_ : kept_;
    if (by_page.size() <= detection.page) by_page.resize(detection.page + std::size_t{1});
    by_page[detection.page].insert(by_page[detection.page].end(), detection.rects.begin(),
                                   detection.rects.end());
    if (!treated[i]) kept_values_.insert(normalize_for_match(detection.text));
  }
}

bool SecondReadingScope::is_candidate(pdf::SecondFinding& finding) const {
  const detect::Finding& found = finding.finding;
  if (!found.checked || !treated_kinds_[static_cast<std::size_t>(found.category)]) return false;
  if (kept_values_.contains(normalize_for_match(found.text))) return false;
  // What the user kept of it stays, on purpose: only its other glyphs are looked for.
  const std::vector<document::Rect> kept = near(finding, on_page(kept_, finding.page));
  std::erase_if(finding.glyphs, [&](const pdf::ReadGlyph& glyph) {
    return in_any(glyph, finding.page_height, kept);
  });
  const std::vector<document::Rect> treated = near(finding, on_page(treated_, finding.page));
  return std::ranges::any_of(finding.glyphs, [&](const pdf::ReadGlyph& glyph) {
    return !in_any(glyph, finding.page_height, treated);
  });
}

}  // namespace zephane::exporting
