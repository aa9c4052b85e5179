#pragma once

// Analysing the active document again with a new terms list, keeping its manual
// selections.

#include <span>
#include <string>

#include "state/call_order.h"
#include "state/loaded_document.h"
#include "zephane/detect/terms.h"
#include "zephane/document/analysis.h"
#include "zephane/guarded.h"
#include "zephane/pdf/engine_loader.h"
#include "zephane/result.h"

namespace zephane::app {

// Each term without the Unicode white space at its ends; terms left empty are dropped,
// the others keep their order. Pure.
detect::TermsList prepared_terms(std::span<const std::string> terms);

// Replaces the active document's analysis by one of its stored bytes with the prepared
// terms, and answers it with the manual selections after its detections. The documents
// lock is held throughout, the engine lock inside it for the analysis. On any error the
// document is left as it was. Errors: no_open_document_message, the engine's, the
// analysis's unchanged, or the state's when the documents lock is unusable. `turn` passes
// once the documents lock is held. Any thread.
Result<document::Analysis> reanalyse_active_document(Guarded<DocumentSet>& documents,
                                                     pdf::EngineSlot& engine,
                                                     std::span<const std::string> terms,
                                                     CallTurn& turn);

}  // namespace zephane::app
