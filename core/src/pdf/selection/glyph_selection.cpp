#include "zephane/pdf/glyph_selection.h"

#include <algorithm>

#include "pdf/selection/frame_detections.h"
#include "pdf/selection/frame_geometry.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

namespace {

constexpr std::string_view reason =
    "Ajouté après la vérification : une seconde lecture de la page l'a trouvé";

// The two readings measure a glyph's box apart by a little.
constexpr float margin = 0.5f;

bool under(const PageChar& c, float page_height, std::span<const document::Rect> glyphs) {
  if (!is_candidate(c)) return false;
  const auto [left, bottom, right, top] = *c.box;
  const float x = (left + right) / 2;
  const float y = page_height - (bottom + top) / 2;
  return std::ranges::any_of(glyphs, [&](const document::Rect& g) {
    return g.x - margin <= x && x <= g.x + g.w + margin && g.y - margin <= y &&
           y <= g.y + g.h + margin;
  });
}

// The runs of characters under the glyphs, generated characters between them included.
std::vector<CharRange> runs_under(const std::vector<PageChar>& chars, float page_height,
                                  std::span<const document::Rect> glyphs) {
  std::vector<CharRange> runs;
  for (std::size_t i = 0; i < chars.size();) {
    if (!under(chars[i], page_height, glyphs)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    for (std::size_t next = end; next < chars.size(); ++next) {
      if (under(chars[next], page_height, glyphs)) {
        end = next + 1;
      } else if (!chars[next].generated && is_candidate(chars[next])) {
        break;
      }
    }
    runs.push_back({i, end});
    i = end;
  }
  return runs;
}

}  // namespace

Result<std::vector<document::Detection>> glyph_detections(PdfEngine& engine, std::string_view bytes,
                                                          const PlacedValue& value) {
  const Result<MarkedPage> page = marked_page(engine, bytes, value.page);
  if (!page) return fail(page.error());
  std::vector<document::Detection> detections;
  for (const CharRange run : runs_under(page->chars, page->height, value.glyphs)) {
    std::optional<document::Detection> detection =
        text_selection(page->chars, page->ocr, page->height, value.page, run);
    if (!detection) continue;
    detection->category = value.category;
    detection->category_label = detect::category_label(value.category);
    detection->reason = std::string(reason);
    detection->key = std::string(value.key);
    detections.push_back(std::move(*detection));
  }
  return detections;
}

}  // namespace zephane::pdf
