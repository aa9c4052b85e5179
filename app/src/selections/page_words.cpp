#include "selections/page_words.h"

#include <utility>

#include "state/open_documents.h"
#include "zephane/pdf/page_ocr.h"
#include "zephane/text/json_literals.h"

namespace zephane::app {

Result<std::vector<document::Rect>> page_words(DocumentSet& documents, pdf::EngineSlot& engine,
                                               std::uint16_t page) {
  auto active = find_active_document(documents);
  if (!active) return fail(std::move(active.error()));
  auto held = pdf::acquire_engine(engine);
  if (!held) return fail(std::move(held.error()));
  return pdf::word_boxes(**held, (*active)->input.bytes, page);
}

std::string word_boxes_json(std::span<const document::Rect> words) {
  std::string json = "[";
  for (const document::Rect& word : words) {
    if (json.size() > 1) json += ',';
    json += '[';
    for (const float value : {word.x, word.y, word.w, word.h}) {
      if (json.back() != '[') json += ',';
      text::append_json_float(json, value);
    }
    json += ']';
  }
  json += ']';
  return json;
}

}  // namespace zephane::app
