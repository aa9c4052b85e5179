// The analysis and the masked export of varied PDFs of 10, 100, 300 and 1,000 pages, each
// size measured alternately with its references in the same run:
// - analysis: `run_zephane analyse` against `mutool draw -F txt`, both whole processes
//   (wall and CPU time), with the engine's text extraction alone (`run_zephane extract`)
//   beside;
//   CPU time per page and peak memory against the extraction's;
// - export: every detection masked and the copy verified, against the text extraction of
//   the same file, both inside one process with the engine opened once (CPU time), with
//   the masking writer alone beside.
// Prints each ratio with its goal after the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench_documents.h"
#include "bench_main.h"
#include "bench_runs.h"

namespace {

namespace bench = zephane::bench;

struct SizeCosts {
  double pages = 0;
  bench::Cost mutool, extract, analyse;
  double analysis_cpu = 0, extraction_cpu = 0, export_cpu = 0, writer_cpu = 0;
  double values = 0, problems = 0;
};

std::map<std::size_t, SizeCosts>& results() {
  static std::map<std::size_t, SizeCosts> by_size;
  return by_size;
}

void AnalysisAndExport(benchmark::State& state) {
  const auto pages = static_cast<std::size_t>(state.range(0));
  const bench::TemporaryFile pdf("scaling-" + std::to_string(pages) + ".pdf",
                                 bench::varied_pdf(pages));
  const bench::TemporaryFile report("scaling-report.txt", "");
  SizeCosts costs;
  costs.pages = static_cast<double>(pages);
  for (auto _ : state) {
    costs.mutool +=
        bench::run_process({"mutool", "draw", "-q", "-F", "txt", "-o", "/dev/null", pdf.path()});
    costs.extract += bench::run_process({bench::runner(), "extract", pdf.path()});
    const bench::Cost analyse =
        bench::run_process({bench::runner(), "analyse", pdf.path()}, {}, report.path());
    costs.analyse += analyse;
    costs.analysis_cpu += bench::reported(report.path(), "analysis_cpu");
    state.SetIterationTime(analyse.wall);

    bench::run_process({bench::runner(), "export", pdf.path()}, {}, report.path());
    costs.extraction_cpu += bench::reported(report.path(), "extraction_cpu");
    costs.export_cpu += bench::reported(report.path(), "export_cpu");
    costs.writer_cpu += bench::reported(report.path(), "writer_cpu");
    costs.values = bench::reported(report.path(), "values");
    costs.problems = bench::reported(report.path(), "problems");
  }
  // Means of the runs from here on.
  const double runs = static_cast<double>(state.iterations());
  for (double* sum :
       {&costs.analysis_cpu, &costs.extraction_cpu, &costs.export_cpu, &costs.writer_cpu}) {
    *sum /= runs;
  }
  state.counters["analysis_cpu_ms_per_page"] = costs.analysis_cpu * 1000 / costs.pages;
  state.counters["analysis_to_mutool"] = costs.analyse.wall / costs.mutool.wall;
  state.counters["analysis_to_mutool_cpu"] = costs.analyse.cpu / costs.mutool.cpu;
  state.counters["peak_mb"] = costs.analyse.peak_mb;
  state.counters["export_to_extraction"] = costs.export_cpu / costs.extraction_cpu;
  results()[pages] = costs;
}

BENCHMARK(AnalysisAndExport)
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void print_summary() {
  std::printf(
      "\nAnalyse (processus entier) contre mutool draw -F txt, en temps réel et en temps "
      "CPU ; objectif ≤ 1,5 × à chaque taille\n");
  std::printf("%8s %9s %9s %11s %9s %13s %13s %11s %9s\n", "pages", "analyse", "CPU", "extraction",
              "CPU", "CPU ms/page", "extr. ms/page", "mémoire Mo", "extr. Mo");
  for (const auto& [pages, c] : results()) {
    const double per_page = 1000 / c.pages;
    std::printf("%8zu %8.2f× %8.2f× %10.2f× %8.2f× %13.2f %13.2f %11.0f %9.0f\n", pages,
                c.analyse.wall / c.mutool.wall, c.analyse.cpu / c.mutool.cpu,
                c.extract.wall / c.mutool.wall, c.extract.cpu / c.mutool.cpu,
                c.analysis_cpu * per_page, c.extraction_cpu * per_page, c.analyse.peak_mb,
                c.extract.peak_mb);
  }
  std::printf(
      "Objectifs : CPU par page constant ; mémoire de pointe constante (celle de la plus "
      "grande page).\n");
  std::printf(
      "\nExport masqué de chaque détection avec sa vérification, contre l'extraction du "
      "texte (même processus, temps CPU) ; objectif ≤ 3 × à chaque taille\n");
  std::printf("%8s %10s %14s %10s %12s\n", "pages", "export", "écriture seule", "valeurs",
              "problèmes");
  for (const auto& [pages, c] : results()) {
    std::printf("%8zu %9.2f× %13.2f× %10.0f %12.0f\n", pages, c.export_cpu / c.extraction_cpu,
                c.writer_cpu / c.extraction_cpu, c.values, c.problems);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return zephane::bench::run_benchmarks(argc, argv, print_summary);
}
