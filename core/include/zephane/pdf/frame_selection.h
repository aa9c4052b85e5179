#pragma once

// What the user marks by hand on a page: the words from a press point to a release
// point, the text inside a drawn frame, or, over no text, the frame itself as a zone.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "zephane/document/analysis.h"
#include "zephane/pdf/engine.h"
#include "zephane/result.h"

namespace zephane::pdf {

// A point in PDF points from the page's top left, y downwards.
struct PagePoint {
  float x = 0;
  float y = 0;
  friend bool operator==(const PagePoint&, const PagePoint&) = default;
};

// A frame drawn on a page (from its top left, as the interface sends it) with the press
// and release points of the drag.
struct FrameRequest {
  std::uint16_t page = 0;
  document::Rect frame{};
  std::optional<PagePoint> depart{};
  std::optional<PagePoint> arrivee{};
};

// The selections made by the request on its page of the PDF `bytes`, with empty ids, in
// reading order: one `manuel` selection of the words from `depart` to `arrivee` when
// `depart` lies on a character, else one per run of characters inside the frame, else
// one `zone` of a frame at least 6 points wide and tall, else none. Errors: those of
// open_pdf_bytes and page_text_layer unchanged, "Page introuvable : " and the cause for
// a page past the last or one that cannot be loaded. The caller holds the engine.
Result<std::vector<document::Detection>> selection_detections(PdfEngine& engine,
                                                              std::string_view bytes,
                                                              const FrameRequest& request);

}  // namespace zephane::pdf
