// The masked export of the 100-page benchmark PDF with ten values treated on each page
// (writing and verification together), against the analysis of the same file in the same
// run. Counters: both times per document, the export's time per page, and their ratio.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench_documents.h"
#include "zephane/export/make_output.h"
#include "zephane/intake/intake.h"
#include "zephane/pdf/pdf_analysis.h"

namespace {

namespace bench = zephane::bench;
namespace exporting = zephane::exporting;
namespace pdf = zephane::pdf;

constexpr std::size_t values_per_page = 10;

// The first ten detections treated by default on each page.
exporting::DetectionIds ten_a_page(const document::Analysis& analysis) {
  std::map<std::uint16_t, std::size_t> taken;
  exporting::DetectionIds ids;
  for (const document::Detection& d : analysis.detections) {
    if (d.enabled && taken[d.page] < values_per_page) {
      ids.insert(d.id);
      ++taken[d.page];
    }
  }
  return ids;
}

void ExportAgainstAnalysis(benchmark::State& state) {
  zephane::Result<pdf::PdfEngine> engine = bench::engine_beside_program();
  if (!engine) {
    state.SkipWithError(engine.error().c_str());
    return;
  }
  const document::OpenedInput input{bench::hundred_page_pdf(), "pdf", document::PdfInput{}, false};

  double analysis_time = 0, export_time = 0;
  std::size_t treated = 0, problems = 0;
  for (auto _ : state) {
    bench::Clock::time_point start = bench::Clock::now();
    zephane::Result<document::Analysis> analysis = intake::analyse_document(*engine, input, {});
    analysis_time += bench::seconds_since(start);
    if (!analysis) {
      state.SkipWithError(analysis.error().c_str());
      return;
    }
    const exporting::DetectionIds ids = ten_a_page(*analysis);
    treated = ids.size();

    start = bench::Clock::now();
    exporting::PseudonymState labels;
    zephane::Result<exporting::ExportOutcome> outcome = exporting::make_output(
        *engine, input, analysis->detections, ids, document::ExportMode::masquer, labels);
    const double elapsed = bench::seconds_since(start);
    if (!outcome) {
      state.SkipWithError(outcome.error().c_str());
      return;
    }
    problems = outcome->verification.problems.size();
    state.SetIterationTime(elapsed);
    export_time += elapsed;
  }
  const double n = static_cast<double>(state.iterations());
  const double pages = static_cast<double>(bench::hundred_pages);
  state.counters["treated_values"] = static_cast<double>(treated);
  state.counters["verification_problems"] = static_cast<double>(problems);
  state.counters["analysis_ms"] = analysis_time / n * 1000;
  state.counters["export_ms"] = export_time / n * 1000;
  state.counters["export_ms_per_page"] = export_time / n * 1000 / pages;
  state.counters["export_to_analysis"] = export_time / analysis_time;
}

BENCHMARK(ExportAgainstAnalysis)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
