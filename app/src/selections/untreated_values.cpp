#include "selections/untreated_values.h"

#include <string>
#include <utility>
#include <vector>

#include "state/open_documents.h"
#include "zephane/pdf/glyph_selection.h"

namespace zephane::app {

Result<SelectionPair> add_untreated_values(DocumentSet& documents, pdf::EngineSlot& engine) {
  auto active = find_active_document(documents);
  if (!active) return fail(std::move(active.error()));
  LoadedDocument& document = **active;
  if (document.untreated.empty()) return fail(std::string(nothing_untreated_message));
  auto made = [&]() -> Result<std::vector<document::Detection>> {
    auto held = pdf::acquire_engine(engine);
    if (!held) return fail(std::move(held.error()));
    std::vector<document::Detection> added;
    for (const exporting::UntreatedValue& value : document.untreated) {
      Result<std::vector<document::Detection>> over =
          pdf::glyph_detections(**held, document.input.bytes,
                                {.page = value.page,
                                 .glyphs = value.glyphs,
                                 .category = value.category,
                                 .key = value.key});
      if (!over) return fail(std::move(over).error());
      for (document::Detection& detection : *over) added.push_back(std::move(detection));
    }
    return added;
  }();
  if (!made) return fail(std::move(made.error()));
  document.untreated.clear();
  return add_manual_selections(document, std::move(*made));
}

}  // namespace zephane::app
