// The PDF engine's opening of a document and the characters of its first pages, as the
// analysis reads them, through the engine module the program loads.

#include <algorithm>
#include <cstdlib>

#include "fuzz_target.h"
#include "zephane/pdf/engine.h"
#include "zephane/pdf/engine_loader.h"
#include "zephane/pdf/text_layer.h"

namespace {

using namespace zephane::pdf;

constexpr std::size_t pages_read = 4;

// The module that the build puts beside the program.
PdfEngine& engine() {
  static PdfEngine loaded = [] {
    const auto program = reported_program_path();
    if (!program) std::abort();
    auto engine = PdfEngine::load(program->parent_path() / "pdf" / engine_module_file_name);
    if (!engine) std::abort();
    return std::move(*engine);
  }();
  return loaded;
}

}  // namespace

// Loaded before the fuzzer starts forking its runs, the module lies at the same addresses
// in each of them, so the coverage it counts means the same from one run to the next.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto document = open_pdf_bytes(engine(), zephane::fuzz::bytes_of(data, size));
  if (!document) return 0;
  const auto count = document->page_count();
  if (!count) return 0;
  for (std::size_t page = 0; page < std::min(*count, pages_read); ++page) {
    if (auto chars = page_chars(*document, page)) page_text_with_offsets(*chars);
  }
  return 0;
}
