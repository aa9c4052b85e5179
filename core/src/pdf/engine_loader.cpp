#include "zephane/pdf/engine_loader.h"

#include <cstdio>
#include <system_error>

namespace zephane::pdf {

namespace {

constexpr const char* missing_engine = "Le moteur PDF n'a pas pu être chargé.";
constexpr const char* load_impossible = "Chargement du moteur PDF impossible";
constexpr const char* no_module_found = "bibliothèque introuvable dans l'application";
constexpr const char* engine_unavailable = "Moteur indisponible";

bool something_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error) && !error;
}

std::optional<std::filesystem::path> canonical_of(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  if (error) return std::nullopt;
  return canonical;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace

std::string EngineLoadError::text() {
  const auto lease = text_.lock();
  return lease.poisoned() ? std::string() : *lease;
}

void EngineLoadError::set(std::string detail) { *text_.lock() = std::move(detail); }

EngineLoadError& engine_load_error() {
  static EngineLoadError record;
  return record;
}

std::vector<std::filesystem::path> engine_candidate_folders(
    const std::optional<std::filesystem::path>& resources_folder,
    const std::optional<std::filesystem::path>& canonical_program,
    const std::optional<std::filesystem::path>& reported_program) {
  std::vector<std::filesystem::path> folders;
  if (resources_folder) folders.push_back(*resources_folder / "pdf");
  for (const auto& program : {canonical_program, reported_program}) {
    if (!program || !program->has_parent_path()) continue;
    const std::filesystem::path folder = program->parent_path();
    folders.push_back(folder / "../lib/zephane/pdf");
    folders.push_back(folder / "pdf");
  }
  return folders;
}

std::optional<std::filesystem::path> reported_program_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

void load_pdf_engine(EngineSlot& slot,
                     const std::optional<std::filesystem::path>& resources_folder) {
  const std::optional<std::filesystem::path> reported = reported_program_path();
  const std::optional<std::filesystem::path> canonical =
      reported ? canonical_of(*reported) : std::nullopt;
  const std::vector<std::filesystem::path> folders =
      engine_candidate_folders(resources_folder, canonical, reported);
  load_pdf_engine_from(slot, engine_load_error(), folders);
}

void load_pdf_engine_from(EngineSlot& slot, EngineLoadError& record,
                          std::span<const std::filesystem::path> candidate_folders) {
  std::vector<std::string> failures;
  for (const std::filesystem::path& folder : candidate_folders) {
    const std::filesystem::path file = folder / engine_module_file_name;
    if (!something_exists(file)) continue;
    Result<PdfEngine> engine = PdfEngine::load(file);
    if (engine) {
      auto lease = slot.lock();
      lease->emplace(std::move(*engine));
      return;
    }
    failures.push_back(folder.string() + " : " + load_impossible + " : " + engine.error());
  }
  const std::string detail = failures.empty() ? no_module_found : joined(failures, " ; ");
  std::fputs(("Moteur PDF : " + detail + "\n").c_str(), stderr);
  record.set(detail);
}

std::string engine_missing_message() { return engine_missing_message(engine_load_error()); }

std::string engine_missing_message(EngineLoadError& record) {
  const std::string detail = record.text();
  if (detail.empty()) return missing_engine;
  return std::string(missing_engine) + "\n\nDétail : " + detail;
}

Result<EngineLease> acquire_engine(EngineSlot& slot) {
  return acquire_engine(slot, engine_load_error());
}

Result<EngineLease> acquire_engine(EngineSlot& slot, EngineLoadError& record) {
  EngineSlot::Lease lease = slot.lock();
  if (lease.poisoned()) return fail(engine_unavailable);
  if (!lease->has_value()) return fail(engine_missing_message(record));
  return EngineLease(std::move(lease));
}

}  // namespace zephane::pdf
