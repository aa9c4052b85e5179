#pragma once

// The selections a drag or a drawn frame makes over the characters of one page. Pure;
// any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/selection/frame_geometry.h"
#include "zephane/document/analysis.h"
#include "zephane/pdf/engine.h"
#include "zephane/pdf/frame_selection.h"
#include "zephane/pdf/page_char.h"
#include "zephane/result.h"

namespace zephane::pdf {

// The selections of `request` over the characters of its page, which OCR read when
// `ocr` is set, on a page `page_height` points tall as displayed; ids empty.
std::vector<document::Detection> frame_selections(const std::vector<PageChar>& chars, bool ocr,
                                                  float page_height, const FrameRequest& request);

// A page's characters as the analysis read them (by OCR where it did), for marking by hand.
struct MarkedPage {
  std::vector<PageChar> chars;
  bool ocr = false;
  float height = 0;  // of the displayed page
};

// Page `page` of the PDF `bytes`. Errors: those of open_pdf_bytes and page_text_layer
// unchanged, "Page introuvable : " and the cause for a page past the last or one that
// cannot be loaded. The caller holds the engine.
Result<MarkedPage> marked_page(PdfEngine& engine, std::string_view bytes, std::uint16_t page);

// The `manuel` selection of the characters [range.start, range.end) of a page, with their
// text trimmed of white space; none when nothing is left.
std::optional<document::Detection> text_selection(const std::vector<PageChar>& chars, bool ocr,
                                                  float page_height, std::uint16_t page,
                                                  CharRange range);

// A length in points written without decimals: the nearest whole number, a half going to
// the even one; never "-0".
std::string whole_points(float value);

}  // namespace zephane::pdf
