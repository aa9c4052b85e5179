#pragma once

// What the engine and document handles hold; shared by the sources of the
// PDF area that call the module.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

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
  // As last set, for engine_alike.
  std::uint32_t time_limit_ms = ZPE_DEFAULT_TIME_LIMIT_MS;
  std::uint64_t memory_limit = ZPE_DEFAULT_MEMORY_LIMIT;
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
  static const Engine& of(const PdfEngine& engine) { return *engine.impl_; }
  static PdfEngine engine(std::unique_ptr<Engine> impl) { return PdfEngine(std::move(impl)); }
  static const Document& of(const PdfDocument& document) { return *document.impl_; }
  static PdfDocument document(std::unique_ptr<Document> impl) {
    return PdfDocument(std::move(impl));
  }
};

// A new engine of the same module with the same limits and an OCR cache of its own: it
// shares nothing with `model`, so that another thread may use it while `model` is in use.
// Error: "création du moteur impossible".
Result<PdfEngine> engine_alike(const PdfEngine& model);

// How an opened document holds the bytes it was opened from.
enum class OpenedBytes {
  copied,    // a copy of its own
  in_place,  // read where they are: they outlive the document
};

// The engine's document of `bytes`, or the engine's failure to open it.
std::expected<PdfDocument, zpe_status> open_engine_document(PdfEngine& engine,
                                                            std::string_view bytes,
                                                            OpenedBytes held);

// open_pdf_bytes with the bytes held as `held` says.
Result<PdfDocument> open_pdf_held(PdfEngine& engine, std::string_view bytes, OpenedBytes held);

// The bytes the engine made, as a string, the engine's copy freed.
std::string taken_bytes(const EngineApi& api, zpe_engine* engine, zpe_bytes* raw);

// The French description of a failure of the engine, for the end of a
// message ("PDF illisible : " + it, or a step name, " : " and it).
std::string engine_failure_text(zpe_status status);

// What a PDF in which the engine finds no page, even once its cross-reference table is
// rebuilt, is refused with when it is opened or restored.
inline constexpr std::string_view pageless_pdf_message =
    "PDF illisible : aucune page n'a pu être lue (fichier endommagé ou tronqué)";

// The same, and for a failure of no precise kind the engine's own diagnostic of it as the
// detail (with_detail), so that it ends the message the cause ends.
std::string engine_failure(const EngineApi& api, const zpe_engine* engine, zpe_status status);

// The page index as the engine takes it; indexes past its range are refused
// by the engine itself.
std::int32_t engine_page_index(std::size_t page);

}  // namespace zephane::pdf
