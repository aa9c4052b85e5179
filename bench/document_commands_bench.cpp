// The document commands through the program's dispatcher, each measured alternately with
// its reference in the same run:
// - `ouvrir_document` of a 100-page PDF (argument reading, the worker, reading, analysis,
//   storing, the JSON answer) against the library's own reading and analysis of the same
//   file in this process, wall and CPU time;
// - `rendu_page` of an A4 page at 1200 pixels (the stored bytes opened again, drawing,
//   PNG, Base64) against `mutool draw -w 1200 -o x.png` of the same page, whole process.
// Prints each ratio with its goal after the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "bench_main.h"
#include "bench_program.h"
#include "bench_runs.h"
#include "zephane/intake/intake.h"

namespace {

namespace app = zephane::app;
namespace bench = zephane::bench;
namespace pdf = zephane::pdf;

struct Ratios {
  bench::Cost opening, analysis, rendering, mutool;
};

Ratios& results() {
  static Ratios ratios;
  return ratios;
}

void Opening(benchmark::State& state) {
  const bench::TemporaryFile file("commands-100.pdf", bench::varied_pdf(100));
  Ratios& costs = results();
  for (auto _ : state) {
    bench::Program program;  // a fresh state, where the file is not open yet
    app::Reply opened;
    const bench::Cost ours = bench::measure_step([&] {
      opened = program.call("ouvrir_document", {{"path", file.path()}});
    });
    if (!opened.ok) {
      state.SkipWithError(opened.text.c_str());
      break;
    }
    costs.opening += ours;
    state.SetIterationTime(ours.wall);
    // The analysis is kept past the measure, as the command keeps its document.
    zephane::Result<zephane::document::Analysis> analysis;
    costs.analysis += bench::measure_step([&] {
      auto engine = pdf::acquire_engine(program.state().engine);
      auto input = zephane::intake::open_input(**engine, file.path());
      analysis = zephane::intake::analyse_document(**engine, *input, {});
    });
    benchmark::DoNotOptimize(analysis->detections.size());
  }
  state.counters["to_analysis"] = costs.opening.wall / costs.analysis.wall;
}

void PagePicture(benchmark::State& state) {
  const bench::TemporaryFile file("commands-page.pdf", bench::varied_pdf(1));
  const bench::TemporaryFile png("commands-page.png", "");
  bench::Program program;
  const app::Reply opened = program.call("ouvrir_document", {{"path", file.path()}});
  if (!opened.ok) {
    state.SkipWithError(opened.text.c_str());
    return;
  }
  Ratios& costs = results();
  for (auto _ : state) {
    app::Reply url;
    const bench::Cost ours = bench::measure_step([&] {
      url = program.call("rendu_page", {{"doc", 1}, {"page", 0}, {"largeur", 1200}});
    });
    if (!url.ok) {
      state.SkipWithError(url.text.c_str());
      break;
    }
    costs.rendering += ours;
    state.SetIterationTime(ours.wall);
    costs.mutool += bench::run_process(
        {"mutool", "draw", "-q", "-w", "1200", "-o", png.path(), file.path(), "1"});
  }
  state.counters["to_mutool"] = costs.rendering.wall / costs.mutool.wall;
}

BENCHMARK(Opening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(PagePicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void print_summary() {
  const Ratios& c = results();
  std::printf(
      "\nouvrir_document (100 pages) contre la lecture et l'analyse de la bibliothèque : "
      "%.2f× en temps réel, %.2f× en CPU ; objectif ≤ 1,1 ×\n",
      c.opening.wall / c.analysis.wall, c.opening.cpu / c.analysis.cpu);
  std::printf(
      "rendu_page (A4, 1200 pixels) contre mutool draw -w 1200 : %.2f× en temps réel ; "
      "objectif ≤ 1,0 ×\n",
      c.rendering.wall / c.mutool.wall);
}

}  // namespace

int main(int argc, char** argv) {
  return zephane::bench::run_benchmarks(argc, argv, print_summary);
}
