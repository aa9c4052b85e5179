// The characters of every page of a 100-page text PDF, against
// `mutool draw -F txt` and `pdftotext` on the same file in the same run.
// Counters: our time per document, and its ratios to each tool's.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_documents.h"
#include "zephane/pdf/text_layer.h"

namespace {

using zephane::bench::Clock;
using zephane::bench::hundred_page_pdf;
using zephane::bench::run_tool;
using zephane::bench::seconds_since;

// Each iteration opens the PDF from memory and reads the characters of every page, then runs
// mutool and pdftotext on a temporary copy of the same bytes. Only the in-process part is reported
// as iteration time; the tools' times are summed apart for the ratios. The engine is created
// before the loop, so its start-up is not in the measured time.
void PageCharsAgainstReferenceTools(benchmark::State& state) {
  const std::string pdf = hundred_page_pdf();
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "zephane-bench-100-pages.pdf";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before a tool reads it.
  std::ofstream(file, std::ios::binary) << pdf;
  zephane::Result<zephane::pdf::PdfEngine> engine = zephane::bench::engine_beside_program();
  if (!engine) {
    state.SkipWithError(engine.error().c_str());
    return;
  }

  double ours = 0, mutool = 0, pdftotext = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    zephane::Result<zephane::pdf::PdfDocument> document =
        zephane::pdf::open_pdf_bytes(*engine, pdf);
    std::size_t chars = 0;
    for (std::size_t page = 0; page < zephane::bench::hundred_pages; ++page) {
      chars += zephane::pdf::page_chars(*document, page)->size();
    }
    benchmark::DoNotOptimize(chars);
    const double elapsed = seconds_since(start);
    state.SetIterationTime(elapsed);
    ours += elapsed;
    // The quotes keep a path with spaces as one shell argument.
    mutool += run_tool("mutool draw -q -F txt -o /dev/null '" + file.string() + "' 2>/dev/null");
    pdftotext += run_tool("pdftotext '" + file.string() + "' /dev/null");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_per_document"] = ours / n * 1000;
  // Both sums cover the same iterations, so the ratio needs no division by n.
  state.counters["ratio_to_mutool_txt"] = ours / mutool;
  state.counters["ratio_to_pdftotext"] = ours / pdftotext;
  std::filesystem::remove(file);
}

BENCHMARK(PageCharsAgainstReferenceTools)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
