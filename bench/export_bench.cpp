// The masked export of a 100-page text PDF holding ten values a page (writing and
// verification together), against the analysis of the same file in the same run.
// Counters: both times per document, the export's time per page, and their ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pdf_file.h"
#include "zephane/export/make_output.h"
#include "zephane/pdf/document_analysis.h"
#include "zephane/pdf/engine_loader.h"

namespace {

namespace pdf = zephane::pdf;
namespace exporting = zephane::exporting;
using Clock = std::chrono::steady_clock;

constexpr int page_count = 100;
constexpr int values_per_page = 10;

// Each page: ten lines of one e-mail address or telephone number each, between words
// that stay.
std::string hundred_page_pdf() {
  std::vector<std::string> contents;
  for (int p = 0; p < page_count; ++p) {
    std::string content = "BT /F1 11 Tf 16 TL 56 780 Td ";
    for (int line = 0; line < values_per_page; ++line) {
      char value[64];
      if (line % 2 == 0) {
        std::snprintf(value, sizeof value, "client%d.dossier%d@exemple.fr", p, line);
      } else {
        std::snprintf(value, sizeof value, "06 %02d %02d 34 56", p % 100, line);
      }
      content += "(Pour le dossier " + std::to_string(line + 1) + ", joindre " + value +
                 " avant la fin du mois.) '\n";
    }
    contents.push_back(content + "ET");
  }
  return pdf::testing::helvetica_pages_pdf(contents, "[0 0 595 842]");
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void ExportAgainstAnalysis(benchmark::State& state) {
  const std::filesystem::path module =
      pdf::reported_program_path()->parent_path() / "pdf" / "libzephane-pdf.so";
  zephane::Result<pdf::PdfEngine> engine = pdf::PdfEngine::load(module);
  if (!engine) {
    state.SkipWithError(engine.error().c_str());
    return;
  }
  const pdf::OpenedInput input{hundred_page_pdf(), "pdf", pdf::PdfInput{}, false};

  double analysis_time = 0, export_time = 0;
  std::size_t treated = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    zephane::Result<pdf::Analysis> analysis = pdf::analyse_document(*engine, input, {});
    analysis_time += seconds_since(start);
    if (!analysis) {
      state.SkipWithError(analysis.error().c_str());
      return;
    }
    exporting::DetectionIds ids;
    for (const pdf::Detection& d : analysis->detections) {
      if (d.enabled) ids.insert(d.id);
    }
    treated = ids.size();

    start = Clock::now();
    exporting::PseudonymState labels;
    zephane::Result<exporting::ExportOutcome> outcome = exporting::make_output(
        *engine, input, analysis->detections, ids, exporting::ExportMode::masquer, labels);
    const double elapsed = seconds_since(start);
    if (!outcome) {
      state.SkipWithError(outcome.error().c_str());
      return;
    }
    if (!outcome->verification.ok) {
      state.SkipWithError(outcome->verification.problems.front().c_str());
      return;
    }
    state.SetIterationTime(elapsed);
    export_time += elapsed;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["treated_values"] = static_cast<double>(treated);
  state.counters["analysis_ms"] = analysis_time / n * 1000;
  state.counters["export_ms"] = export_time / n * 1000;
  state.counters["export_ms_per_page"] = export_time / n * 1000 / page_count;
  state.counters["export_to_analysis"] = export_time / analysis_time;
}

BENCHMARK(ExportAgainstAnalysis)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
