// `exporter` of the 100-page benchmark PDF through the program's dispatcher, every
// detection treated by default, in each mode (the document's combined analysis, producing
// the copy, its verification, the file written, the answer), measured against
// `ouvrir_document` of the same file in the same run, wall and CPU time. Prints each ratio
// with its goal after the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_documents.h"
#include "bench_main.h"
#include "bench_program.h"
#include "bench_runs.h"

namespace {

namespace app = zephane::app;
namespace bench = zephane::bench;

struct Costs {
  bench::Cost exporting, opening;
};

Costs& results(const char* mode) {
  static Costs masking, pseudonymising;
  return std::string(mode) == "masquer" ? masking : pseudonymising;
}

void Export(benchmark::State& state, const char* mode) {
  const bench::TemporaryFile file("export-100.pdf", bench::varied_pdf(100));
  const bench::TemporaryFile output("export-100-sortie.pdf", "");
  Costs& costs = results(mode);
  for (auto _ : state) {
    bench::Program program;  // a fresh state, where the file is not open yet
    app::Reply opened;
    costs.opening += bench::measure_step([&] {
      opened = program.call("ouvrir_document", {{"path", file.path()}});
    });
    if (!opened.ok) {
      state.SkipWithError(opened.text.c_str());
      break;
    }
    const app::Json arguments = {{"ids", bench::treated_ids(app::Json::parse(opened.text))},
                                 {"mode", mode},
                                 {"destination", output.path()}};
    app::Reply exported;
    const bench::Cost ours =
        bench::measure_step([&] { exported = program.call("exporter", arguments); });
    if (!exported.ok) {
      state.SkipWithError(exported.text.c_str());
      break;
    }
    costs.exporting += ours;
    state.SetIterationTime(ours.wall);
    state.counters["zones"] = app::Json::parse(exported.text)["report"]["zones"].get<double>();
  }
  state.counters["to_opening"] = costs.exporting.wall / costs.opening.wall;
}

BENCHMARK_CAPTURE(Export, masquer, "masquer")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(Export, pseudonymiser, "pseudonymiser")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void print_summary() {
  for (const char* mode : {"masquer", "pseudonymiser"}) {
    const Costs& c = results(mode);
    std::printf(
        "exporter %s (100 pages) contre ouvrir_document du même fichier : %.2f× en temps réel, "
        "%.2f× en CPU ; objectif ≤ 3 ×\n",
        mode, c.exporting.wall / c.opening.wall, c.exporting.cpu / c.opening.cpu);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return zephane::bench::run_benchmarks(argc, argv, print_summary);
}
