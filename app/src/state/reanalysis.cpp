#include "state/reanalysis.h"

#include <utility>

#include "state/guarded_slot.h"
#include "state/open_documents.h"
#include "zephane/intake/intake.h"
#include "zephane/text/unicode.h"

namespace zephane::app {

detect::TermsList prepared_terms(std::span<const std::string> terms) {
  detect::TermsList prepared;
  for (const std::string& term : terms) {
    const std::string_view trimmed = text::trim_white_space(term);
    if (!trimmed.empty()) prepared.emplace_back(trimmed);
  }
  return prepared;
}

Result<document::Analysis> reanalyse_active_document(Guarded<DocumentSet>& documents,
                                                     pdf::EngineSlot& engine,
                                                     std::span<const std::string> terms,
                                                     CallTurn& turn) {
  return with_slot(documents, [&](DocumentSet& set) -> Result<document::Analysis> {
    turn.pass();
    auto active = find_active_document(set);
    if (!active) return fail(std::move(active.error()));
    LoadedDocument& document = **active;
    const detect::TermsList prepared = prepared_terms(terms);
    auto analysis = [&]() -> Result<document::Analysis> {
      auto held = pdf::acquire_engine(engine);
      if (!held) return fail(std::move(held.error()));
      return intake::analyse_document(**held, document.input, prepared);
    }();
    if (!analysis) return fail(std::move(analysis.error()));
    document.analysis = std::move(*analysis);
    document.terms = prepared;
    document.untreated.clear();
    return document_analysis(document);
  });
}

}  // namespace zephane::app
