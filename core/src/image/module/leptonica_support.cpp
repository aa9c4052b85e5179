#include "leptonica_support.h"

#include <mutex>

#include "module_result.h"

namespace zephane::ocr_module {
namespace {

// Bounded, so a thread on which nobody reads the texts (Tesseract also calls Leptonica)
// does not grow it for ever.
constexpr std::size_t kMaxKeptText = 4096;

thread_local std::string reported_text;

void keep_report(const char* text) {
  if (reported_text.size() < kMaxKeptText) reported_text.append(text);
}

}  // namespace

LeptonicaErrors::LeptonicaErrors() {
  static std::once_flag installed;
  std::call_once(installed, [] { leptSetStderrHandler(keep_report); });
  reported_text.clear();
}

std::string LeptonicaErrors::cause(std::string_view cause) const {
  constexpr std::string_view prefix = "Error in ";
  std::string_view text = reported_text;
  std::size_t start = text.find(prefix);
  if (start == std::string_view::npos) return std::string(cause);
  text.remove_prefix(start + prefix.size());
  return with_detail(std::string(cause), text.substr(0, text.find('\n')));
}

}  // namespace zephane::ocr_module
