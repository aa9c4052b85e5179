#pragma once

// The word boxes of one page of the active PDF or picture.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "state/loaded_document.h"
#include "zephane/document/analysis.h"
#include "zephane/guarded.h"
#include "zephane/pdf/engine_loader.h"
#include "zephane/result.h"

namespace zephane::app {

// The word boxes of page `page` of the active document, in points from the page's top
// left, in the order of the page's text. The engine lock is taken inside the caller's
// documents lock. Errors: no_open_document_message, the engine's, those of
// pdf::word_boxes unchanged.
Result<std::vector<document::Rect>> page_words(DocumentSet& documents, pdf::EngineSlot& engine,
                                               std::uint16_t page);

// The boxes as a compact JSON array of [x, y, w, h]; [] for none.
std::string word_boxes_json(std::span<const document::Rect> words);

}  // namespace zephane::app
