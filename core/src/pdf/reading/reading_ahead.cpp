/*
 * Opens a worker's own engine and document, and detects the repairs and memory failures that can
 * set its reading apart.
 */
#include "pdf/reading/reading_ahead.h"

namespace zephane::pdf {

bool repaired(const PdfDocument& document) {
  const EngineAccess::Document& impl = EngineAccess::of(document);
  return impl.api().repaired(impl.engine, impl.document) != 0;
}

bool failed_for_memory(const std::string& error) {
  // Only the end is compared, since a message may carry other words before the engine's text.
  return error.ends_with(engine_failure_text(ZPE_ERR_MEMORY));
}

void open_worker_document(const PdfEngine& model, std::string_view bytes,
                          std::uint64_t memory_share, WorkerDocument& into) {
  Result<PdfEngine> engine = engine_alike(model);
  if (!engine) return;
  into.engine = std::move(*engine);
  // Set before opening, so that the opening too counts against the worker's share.
  into.engine->set_memory_limit(memory_share);
  if (auto opened = open_engine_document(*into.engine, bytes, OpenedBytes::in_place)) {
    into.document = std::move(*opened);
  }
}

}  // namespace zephane::pdf
