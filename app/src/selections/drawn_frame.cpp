#include "selections/drawn_frame.h"

#include <utility>
#include <vector>

#include "state/open_documents.h"

namespace zephane::app {

Result<SelectionPair> select_in_frame(DocumentSet& documents, pdf::EngineSlot& engine,
                                      const pdf::FrameRequest& request) {
  auto active = find_active_document(documents);
  if (!active) return fail(std::move(active.error()));
  LoadedDocument& document = **active;
  auto made = [&]() -> Result<std::vector<document::Detection>> {
    auto held = pdf::acquire_engine(engine);
    if (!held) return fail(std::move(held.error()));
    return pdf::selection_detections(**held, document.input.bytes, request);
  }();
  if (!made) return fail(std::move(made.error()));
  return add_manual_selections(document, std::move(*made));
}

}  // namespace zephane::app
