// The characters of every page of a 100-page text PDF, against
// `mutool draw -F txt` and `pdftotext` on the same file in the same run.
// Counters: our time per document, and its ratios to each tool's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pdf_file.h"
#include "zephane/pdf/engine_loader.h"
#include "zephane/pdf/text_layer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int page_count = 100;
constexpr int lines_per_page = 45;

std::string hundred_page_pdf() {
  std::vector<std::string> contents;
  for (int p = 0; p < page_count; ++p) {
    std::string content = "BT /F1 10 Tf 14 TL 56 780 Td ";
    for (int line = 0; line < lines_per_page; ++line) {
      content += "(Le " + std::to_string(line + 1) + " mars, M. Jean-Pierre Dupont, n\351 \340 "
                 "Lyon, demeurant 12 rue des \311coles, IBAN FR76 3000 6000 0112 3456 7890 189.) '\n";
    }
    contents.push_back(content + "ET");
  }
  return zephane::pdf::testing::helvetica_pages_pdf(contents, "[0 0 595 842]");
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double run_tool(const std::string& command) {
  const Clock::time_point start = Clock::now();
  if (std::system(command.c_str()) != 0) std::abort();
  return seconds_since(start);
}

void PageCharsAgainstReferenceTools(benchmark::State& state) {
  const std::string pdf = hundred_page_pdf();
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "zephane-bench-100-pages.pdf";
  std::ofstream(file, std::ios::binary) << pdf;
  const std::filesystem::path module =
      zephane::pdf::reported_program_path()->parent_path() / "pdf" / "libzephane-pdf.so";
  zephane::Result<zephane::pdf::PdfEngine> engine = zephane::pdf::PdfEngine::load(module);
  if (!engine) {
    state.SkipWithError(engine.error().c_str());
    return;
  }

  double ours = 0, mutool = 0, pdftotext = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    zephane::Result<zephane::pdf::PdfDocument> document = zephane::pdf::open_pdf_bytes(*engine, pdf);
    std::size_t chars = 0;
    for (std::size_t page = 0; page < page_count; ++page) {
      chars += zephane::pdf::page_chars(*document, page)->size();
    }
    benchmark::DoNotOptimize(chars);
    const double elapsed = seconds_since(start);
    state.SetIterationTime(elapsed);
    ours += elapsed;
    mutool += run_tool("mutool draw -q -F txt -o /dev/null '" + file.string() + "' 2>/dev/null");
    pdftotext += run_tool("pdftotext '" + file.string() + "' /dev/null");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_per_document"] = ours / n * 1000;
  state.counters["ratio_to_mutool_txt"] = ours / mutool;
  state.counters["ratio_to_pdftotext"] = ours / pdftotext;
  std::filesystem::remove(file);
}

BENCHMARK(PageCharsAgainstReferenceTools)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
