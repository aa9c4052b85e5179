#pragma once

// A value placed by its glyphs, such as one the check before an export found by reading a
// page a second way, made into detections of the page's characters under those glyphs, so
// that the export treats it.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zephane/detect/category.h"
#include "zephane/document/analysis.h"
#include "zephane/pdf/engine.h"
#include "zephane/result.h"

namespace zephane::pdf {

// A value's glyphs on one page, from the page's top left, with what its detections are.
struct PlacedValue {
  std::uint16_t page = 0;
  std::span<const document::Rect> glyphs;
  detect::Category category = detect::Category::manuel;
  std::string_view key;
};

// One detection, treated and with an empty id, for each run of the page's characters (in
// the page's reading) whose middle lies in one of the value's glyphs; none when no
// character does. Errors: those of open_pdf_bytes and page_text_layer unchanged, "Page
// introuvable : " and the cause for a page past the last or one that cannot be loaded.
// The caller holds the engine.
Result<std::vector<document::Detection>> glyph_detections(PdfEngine& engine, std::string_view bytes,
                                                          const PlacedValue& value);

}  // namespace zephane::pdf
