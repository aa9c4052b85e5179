#pragma once

// What the engine and document handles hold; shared by the sources of the
// PDF area that call the module.

#include <memory>
#include <string>

#include "pdf/engine_module.h"
#include "zephane/pdf/engine.h"

namespace zephane::pdf {

struct PdfEngine::Impl {
  Impl(std::shared_ptr<const EngineModule> loaded, zpe_engine* created)
      : module(std::move(loaded)), engine(created) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() { module->api().engine_free(engine); }

  const EngineApi& api() const { return module->api(); }

  std::shared_ptr<const EngineModule> module;
  zpe_engine* engine;
  OcrCache ocr_cache;
};

struct PdfDocument::Impl {
  Impl(std::shared_ptr<const EngineModule> loaded, zpe_engine* owner, zpe_document* opened)
      : module(std::move(loaded)), engine(owner), document(opened) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() { module->api().close(engine, document); }

  const EngineApi& api() const { return module->api(); }

  std::shared_ptr<const EngineModule> module;
  zpe_engine* engine;
  zpe_document* document;
};

struct EngineAccess {
  using Engine = PdfEngine::Impl;
  using Document = PdfDocument::Impl;

  static Engine& of(PdfEngine& engine) { return *engine.impl_; }
  static const Document& of(const PdfDocument& document) { return *document.impl_; }
  static PdfDocument document(std::unique_ptr<Document> impl) {
    return PdfDocument(std::move(impl));
  }
};

// The French description of a failure of the engine, for the end of a
// message ("PDF illisible : " + it, or a step name, " : " and it).
std::string engine_failure_text(zpe_status status);

// The same, and for a failure of no precise kind the engine's own diagnostic of
// it in parentheses.
std::string engine_failure(const EngineApi& api, const zpe_engine* engine, zpe_status status);

// The page index as the engine takes it; indexes past its range are refused
// by the engine itself.
std::int32_t engine_page_index(std::size_t page);

}  // namespace zephane::pdf
