/*
 * Looks for the engine module in a series of folders, puts the engine it loads into a shared slot
 * and gives out locked access to it. A failed load is not returned to the caller: it is printed to
 * stderr and kept in an EngineLoadError, whose text acquire_engine adds to its message when the
 * slot is empty. The overloads without a record use the one shared by the whole process. Loading
 * has to come before acquire_engine, which does not start it.
 */
#include "zephane/pdf/engine_loader.h"

#include <cstdio>

#include "base/module_library.h"

namespace zephane::pdf {

namespace {

constexpr const char* missing_engine = "Le moteur PDF n'a pas pu être chargé.";
constexpr const char* load_impossible = "Chargement du moteur PDF impossible";
constexpr const char* engine_unavailable = "Moteur indisponible";

}  // namespace

std::string EngineLoadError::text() {
  // The text is copied while the lease is held; a poisoned record reads as empty.
  const auto lease = text_.lock();
  return lease.poisoned() ? std::string() : *lease;
}

void EngineLoadError::set(std::string detail) { *text_.lock() = std::move(detail); }

EngineLoadError& engine_load_error() {
  // Built on first use, which C++ makes safe between threads, and shared from then on.
  static EngineLoadError record;
  return record;
}

std::vector<std::filesystem::path> engine_candidate_folders(
    const std::optional<std::filesystem::path>& resources_folder,
    const std::optional<std::filesystem::path>& canonical_program,
    const std::optional<std::filesystem::path>& reported_program) {
  std::vector<std::filesystem::path> folders;
  // The resources folder comes first, so its "pdf" subfolder is a candidate ahead of those beside
  // the program.
  if (resources_folder) folders.push_back(*resources_folder / "pdf");
  for (std::filesystem::path& folder :
       module_folders_beside("pdf", canonical_program, reported_program))
    folders.push_back(std::move(folder));
  return folders;
}

std::optional<std::filesystem::path> reported_program_path() {
  // The qualification matters: without `zephane::` this function would call itself.
  return zephane::reported_program_path();
}

void load_pdf_engine(EngineSlot& slot,
                     const std::optional<std::filesystem::path>& resources_folder) {
  const std::optional<std::filesystem::path> reported = reported_program_path();
  const std::optional<std::filesystem::path> canonical =
      reported ? canonical_path(*reported) : std::nullopt;
  const std::vector<std::filesystem::path> folders =
      engine_candidate_folders(resources_folder, canonical, reported);
  load_pdf_engine_from(slot, engine_load_error(), folders);
}

void load_pdf_engine_from(EngineSlot& slot, EngineLoadError& record,
                          std::span<const std::filesystem::path> candidate_folders) {
  Result<PdfEngine> engine = first_module_loaded<PdfEngine>(
      candidate_folders, engine_module_file_name, load_impossible, &PdfEngine::load);
  if (engine) {
    // The slot is locked only once the engine is loaded, so a slow load does not hold up other
    // users. An engine already in the slot is replaced; after a failure the slot is left as it
    // was.
    auto lease = slot.lock();
    lease->emplace(std::move(*engine));
    return;
  }
  std::fputs(("Moteur PDF : " + engine.error() + "\n").c_str(), stderr);
  record.set(engine.error());
}

std::string engine_missing_message() { return engine_missing_message(engine_load_error()); }

std::string engine_missing_message(EngineLoadError& record) {
  return with_detail(std::string(missing_engine), record.text());
}

Result<EngineLease> acquire_engine(EngineSlot& slot) {
  return acquire_engine(slot, engine_load_error());
}

Result<EngineLease> acquire_engine(EngineSlot& slot, EngineLoadError& record) {
  EngineSlot::Lease lease = slot.lock();
  // Checked before the slot's content is looked at, so a poisoned slot gives its own message
  // rather than the missing-engine one.
  if (lease.poisoned()) return fail(engine_unavailable);
  if (!lease->has_value()) return fail(engine_missing_message(record));
  // The lock moves into the returned lease, so the slot stays locked for as long as the caller
  // keeps it.
  return EngineLease(std::move(lease));
}

}  // namespace zephane::pdf
