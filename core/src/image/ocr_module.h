#pragma once

// The OCR module (libzephane-ocr.so: Tesseract, and the Leptonica picture codecs), loaded
// the first time a picture or a scanned page needs it, never at start-up: most documents
// need neither, and loading it and what it depends on costs more than the rest of a
// process's start.
//
// The module file is looked for, for the program's canonical path and for its path as the
// system reports it (/proc/self/exe), in <folder>/../lib/zephane/ocr and <folder>/ocr.

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "base/module_library.h"
#include "image/module/ocr_abi.h"
#include "zephane/result.h"

namespace zephane::image {

// One pointer per function of the module's interface, named as it is.
struct OcrApi {
#define ZEPHANE_OCR_MEMBER(name) decltype(&zoc_##name) name = nullptr;
  ZOC_FUNCTIONS(ZEPHANE_OCR_MEMBER)
#undef ZEPHANE_OCR_MEMBER
};

class OcrModule {
 public:
  // Opens the file (RTLD_NOW | RTLD_LOCAL), checks the interface version and binds every
  // function; a module lacking one is refused. The error is a diagnostic: what failed,
  // with the system's text or the function's name.
  static Result<std::shared_ptr<const OcrModule>> load(const std::filesystem::path& file);

  OcrModule(const OcrModule&) = delete;
  OcrModule& operator=(const OcrModule&) = delete;

  const OcrApi& api() const { return api_; }

 private:
  OcrModule(ModuleLibrary library, const OcrApi& api) : library_(std::move(library)), api_(api) {}

  ModuleLibrary library_;
  OcrApi api_;
};

inline constexpr const char* ocr_module_file_name = "libzephane-ocr.so";

// The first module of the folders that loads and binds; else the detail of why none did.
Result<std::shared_ptr<const OcrModule>> load_ocr_module_from(
    std::span<const std::filesystem::path> folders);

// What a step that needs the module says after its name and " : " when none loads:
// "le module de lecture des images et des scans n'a pas pu être chargé", and `detail` after
// "Détail : " (with_detail).
std::string ocr_module_missing_cause(const std::string& detail);

// The running program's module, loaded on the first call (the detail of a failure goes
// to standard error after "Module OCR : " once). Error: ocr_module_missing_cause.
// Thread-safe.
Result<const OcrApi*> ocr_api();

// The module's message, freed.
std::string taken_text(const OcrApi& api, char* text);

}  // namespace zephane::image
