// The document commands against what they stand on, in the same run: opening the 100-page
// PDF (reading, analysis, storing and the JSON answer) against the library's own reading
// and analysis of the same file; and the picture of one A4 page at 1200 pixels (opening
// the stored bytes, drawing, PNG, Base64) against `mutool draw -w 1200` of the same page.
// Counters: our time, and its ratio to the reference.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_documents.h"
#include "documents/opening.h"
#include "documents/page_rendering.h"
#include "zephane/intake/intake.h"

namespace {

namespace app = zephane::app;
namespace pdf = zephane::pdf;
using zephane::bench::Clock;
using zephane::bench::run_tool;
using zephane::bench::seconds_since;

std::filesystem::path bench_file() {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "zephane-bench-commands.pdf";
  std::ofstream(file, std::ios::binary) << zephane::bench::hundred_page_pdf();
  return file;
}

void load_engine(pdf::EngineSlot& slot) {
  const std::vector<std::filesystem::path> folders{pdf::reported_program_path()->parent_path() /
                                                   "pdf"};
  pdf::load_pdf_engine_from(slot, pdf::engine_load_error(), folders);
}

void OpeningAgainstLibraryAnalysis(benchmark::State& state) {
  const std::filesystem::path file = bench_file();
  pdf::EngineSlot engine;
  load_engine(engine);
  double ours = 0, library = 0;
  for (auto _ : state) {
    zephane::Guarded<app::DocumentSet> documents;
    Clock::time_point start = Clock::now();
    auto opened = app::open_document(documents, engine, file, false, {});
    if (!opened) {
      state.SkipWithError(opened.error().c_str());
      break;
    }
    const std::string answer = app::opened_document_json(*opened);
    benchmark::DoNotOptimize(answer.size());
    const double elapsed = seconds_since(start);
    state.SetIterationTime(elapsed);
    ours += elapsed;

    start = Clock::now();
    {
      auto held = pdf::acquire_engine(engine);
      auto input = zephane::intake::open_input(**held, file);
      auto analysis = zephane::intake::analyse_document(**held, *input, {});
      benchmark::DoNotOptimize(analysis->detections.size());
    }
    library += seconds_since(start);
  }
  state.counters["ms_per_opening"] = ours / static_cast<double>(state.iterations()) * 1000;
  state.counters["ratio_to_library"] = ours / library;
  std::filesystem::remove(file);
}

void PageAgainstMutoolDraw(benchmark::State& state) {
  const std::filesystem::path file = bench_file();
  const std::filesystem::path png = std::filesystem::temp_directory_path() / "zephane-bench.png";
  pdf::EngineSlot engine;
  load_engine(engine);
  zephane::Guarded<app::DocumentSet> documents;
  auto opened = app::open_document(documents, engine, file, false, {});
  if (!opened) {
    state.SkipWithError(opened.error().c_str());
    return;
  }
  double ours = 0, mutool = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    auto url = app::render_page(documents, engine, opened->id, 0, 1200);
    if (!url) {
      state.SkipWithError(url.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(url->size());
    const double elapsed = seconds_since(start);
    state.SetIterationTime(elapsed);
    ours += elapsed;
    mutool +=
        run_tool("mutool draw -q -w 1200 -o '" + png.string() + "' '" + file.string() + "' 1");
  }
  state.counters["ms_per_page"] = ours / static_cast<double>(state.iterations()) * 1000;
  state.counters["ratio_to_mutool"] = ours / mutool;
  std::filesystem::remove(file);
  std::filesystem::remove(png);
}

BENCHMARK(OpeningAgainstLibraryAnalysis)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(PageAgainstMutoolDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
