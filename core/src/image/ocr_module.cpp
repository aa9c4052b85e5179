#include "image/ocr_module.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zephane::image {

namespace {

constexpr const char* load_impossible = "Chargement du module OCR impossible";

// Never unloaded: the engines of threads still running at exit use it.
struct ProgramModule {
  Result<std::shared_ptr<const OcrModule>> module;
};

ProgramModule loaded_for_program() {
  const std::vector<std::filesystem::path> folders = module_folders_of_program("ocr");
  ProgramModule loaded{load_ocr_module_from(folders)};
  if (!loaded.module) std::fputs(("Module OCR : " + loaded.module.error() + "\n").c_str(), stderr);
  return loaded;
}

}  // namespace

Result<std::shared_ptr<const OcrModule>> OcrModule::load(const std::filesystem::path& file) {
  Result<ModuleLibrary> library = ModuleLibrary::open(file);
  if (!library) return fail(std::move(library).error());

  OcrApi api;
  if (Result<void> version = library->bind_interface_version(
          "zoc_interface_version", api.interface_version, ZOC_INTERFACE_VERSION);
      !version) {
    return fail(std::move(version).error());
  }
#define ZEPHANE_OCR_BIND(name)                                                       \
  if (Result<void> bound = library->bind_required("zoc_" #name, api.name); !bound) { \
    return fail(std::move(bound).error());                                           \
  }
  ZOC_FUNCTIONS(ZEPHANE_OCR_BIND)
#undef ZEPHANE_OCR_BIND

  return std::shared_ptr<const OcrModule>(new OcrModule(std::move(*library), api));
}

Result<std::shared_ptr<const OcrModule>> load_ocr_module_from(
    std::span<const std::filesystem::path> folders) {
  return first_module_loaded<std::shared_ptr<const OcrModule>>(folders, ocr_module_file_name,
                                                               load_impossible, &OcrModule::load);
}

std::string ocr_module_missing_cause(const std::string& detail) {
  return with_detail("le module de lecture des images et des scans n'a pas pu être chargé", detail);
}

Result<const OcrApi*> ocr_api() {
  static const ProgramModule* const loaded = new ProgramModule(loaded_for_program());
  if (!loaded->module) return fail(ocr_module_missing_cause(loaded->module.error()));
  return &(*loaded->module)->api();
}

std::string taken_text(const OcrApi& api, char* text) {
  const std::unique_ptr<char, decltype(api.text_free)> owned(text, api.text_free);
  return std::string(owned.get());
}

}  // namespace zephane::image

#if defined(__SANITIZE_ADDRESS__)
// The leak checker of GCC 12's AddressSanitizer misreads the thread-local blocks of the
// libraries a program loads with dlopen (Tesseract's, in this module) under the glibc of
// Debian 12, and crashes at exit; it need not follow them. Sanitizer builds only.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
