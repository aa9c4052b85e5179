#pragma once

// Loading the PDF engine module at start-up, the process-wide record of why
// it failed, and the one way every command reaches the engine.
//
// The module file libzephane-pdf.so is looked for in <resources>/pdf, then,
// for the program's canonical path and for its path as the system reports it
// (/proc/self/exe), in <folder>/../lib/zephane/pdf and <folder>/pdf.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zephane/guarded.h"
#include "zephane/pdf/engine.h"
#include "zephane/result.h"

namespace zephane::pdf {

// The engine slot of the application state: empty until load_pdf_engine loads
// the module, then filled for the rest of the program.
using EngineSlot = Guarded<std::optional<PdfEngine>>;

// Why loading failed: empty at start, set once by a failed load_pdf_engine.
class EngineLoadError {
 public:
  // The detail; empty when none was recorded or the lock was poisoned.
  std::string text();
  void set(std::string detail);

 private:
  Guarded<std::string> text_;
};

// The record of the running program.
EngineLoadError& engine_load_error();

inline constexpr const char* engine_module_file_name = "libzephane-pdf.so";

// The candidate folders in search order. A missing path adds nothing; no
// candidate is dropped as a duplicate.
std::vector<std::filesystem::path> engine_candidate_folders(
    const std::optional<std::filesystem::path>& resources_folder,
    const std::optional<std::filesystem::path>& canonical_program,
    const std::optional<std::filesystem::path>& reported_program);

// The program file's path as the system reports it, or none.
std::optional<std::filesystem::path> reported_program_path();

// The start-up hook: tries the candidates of the running program and fills
// the slot with the first module that loads and binds. When none does, the
// detail goes to standard error after "Moteur PDF : " and into the
// process-wide record. Never fails.
void load_pdf_engine(EngineSlot& slot,
                     const std::optional<std::filesystem::path>& resources_folder);

// The same over given candidate folders and record.
void load_pdf_engine_from(EngineSlot& slot, EngineLoadError& record,
                          std::span<const std::filesystem::path> candidate_folders);

// "Le moteur PDF n'a pas pu être chargé.", followed by two line feeds,
// "Détail : " and the recorded detail when there is one.
std::string engine_missing_message();
std::string engine_missing_message(EngineLoadError& record);

// The engine with the engine lock held until the lease is released.
class EngineLease {
 public:
  explicit EngineLease(EngineSlot::Lease lease) : lease_(std::move(lease)) {}
  PdfEngine& engine() const { return **lease_; }
  PdfEngine* operator->() const { return &engine(); }
  PdfEngine& operator*() const { return engine(); }

 private:
  EngineSlot::Lease lease_;
};

// Waits for the engine lock. Errors: "Moteur indisponible" when the lock was
// poisoned, else engine_missing_message() when the slot is empty.
Result<EngineLease> acquire_engine(EngineSlot& slot);
Result<EngineLease> acquire_engine(EngineSlot& slot, EngineLoadError& record);

}  // namespace zephane::pdf
