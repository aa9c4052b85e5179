// The analysis and the masked export of varied PDFs of 10, 100, 300 and 1,000 pages, each
// size measured alternately with its references in the same run:
// - analysis: `run_zephane analyse` against `mutool draw -F txt`, both whole processes
//   (wall and CPU time), with the engine's text extraction alone (`run_zephane extract`)
//   beside;
//   CPU time per page and peak memory against the extraction's;
// - export: every detection masked and the copy verified (the source's pages read a second
//   way and searched meanwhile), against the text extraction of the same file, both inside
//   one process with the engine opened once (wall and CPU time: the export reads its pages
//   ahead on worker threads, the extraction on one), with the masking writer alone beside,
//   and against the analysis of the file in the same process;
// - the file as the program's first document (`run_zephane ouvrir`: what the program
//   prepares while its window starts ready, then `ouvrir_document` through the dispatcher,
//   from the call to the answer) against mutool's whole process, and that process's peak
//   memory against the analysis' own and the answer's size;
// - the analysis and the first document with the terms the interface sends (the document
//   type and the profession chosen automatically) against mutool and against the same
//   analysis with the type and profession they choose given by name;
// - the analysis of a 100-page table document (rules between rows, cells that wrap) against
//   `mutool draw -F txt`, both whole processes.
// Prints each ratio with its goal after the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_documents.h"
#include "bench_main.h"
#include "bench_runs.h"
#include "bench_terms.h"

namespace {

namespace bench = zephane::bench;

struct SizeCosts {
  double pages = 0;
  bench::Cost mutool, extract, analyse;
  double analysis_cpu = 0;
  bench::Cost extraction, exporting, writer, analysis;  // inside the export process
  double values = 0, problems = 0;
  bench::Cost opening;                  // the `ouvrir` process
  bench::Cost first_call, preparation;  // inside it
  double answer_bytes = 0;
  // With the interface's terms, and with the type and profession they choose given.
  bench::Cost analyse_auto, analyse_given;
  bench::Cost first_call_auto, first_call_given;  // inside the `ouvrir` processes
  double detections_auto = 0, detections_given = 0;
};

// A runner's task on `file` with `terms` after it.
std::vector<std::string> task(std::string_view name, const std::string& file,
                              const zephane::detect::TermsList& terms = {}) {
  std::vector<std::string> arguments{bench::runner(), std::string(name), file};
  arguments.insert(arguments.end(), terms.begin(), terms.end());
  return arguments;
}

// The `open` step of `run_zephane ouvrir` with `terms`.
bench::Cost first_call(const std::string& file, const zephane::detect::TermsList& terms,
                       const std::string& report) {
  bench::run_process(task("ouvrir", file, terms), {}, report);
  return {bench::reported(report, "open_wall"), bench::reported(report, "open_cpu"), 0};
}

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
    const bench::Cost analyse = bench::run_process(task("analyse", pdf.path()), {}, report.path());
    costs.analyse += analyse;
    costs.analysis_cpu += bench::reported(report.path(), "analysis_cpu");
    state.SetIterationTime(analyse.wall);
    costs.analyse_auto += bench::run_process(task("analyse", pdf.path(), bench::interface_terms()),
                                             {}, report.path());
    costs.detections_auto = bench::reported(report.path(), "detections");
    costs.analyse_given +=
        bench::run_process(task("analyse", pdf.path(), bench::given_terms()), {}, report.path());
    costs.detections_given = bench::reported(report.path(), "detections");

    bench::run_process({bench::runner(), "export", pdf.path()}, {}, report.path());
    for (auto [cost, step] :
         {std::pair{&costs.extraction, "extraction"}, std::pair{&costs.exporting, "export"},
          std::pair{&costs.writer, "writer"}, std::pair{&costs.analysis, "analysis"}}) {
      cost->wall += bench::reported(report.path(), std::string(step) + "_wall");
      cost->cpu += bench::reported(report.path(), std::string(step) + "_cpu");
    }
    costs.values = bench::reported(report.path(), "values");
    costs.problems = bench::reported(report.path(), "problems");

    costs.opening += bench::run_process({bench::runner(), "ouvrir", pdf.path()}, {}, report.path());
    for (auto [cost, step] :
         {std::pair{&costs.first_call, "open"}, std::pair{&costs.preparation, "preparation"}}) {
      cost->wall += bench::reported(report.path(), std::string(step) + "_wall");
      cost->cpu += bench::reported(report.path(), std::string(step) + "_cpu");
    }
    costs.answer_bytes = bench::reported(report.path(), "answer_bytes");
    costs.first_call_auto += first_call(pdf.path(), bench::interface_terms(), report.path());
    costs.first_call_given += first_call(pdf.path(), bench::given_terms(), report.path());
  }
  // Means of the runs from here on.
  const double runs = static_cast<double>(state.iterations());
  for (double* sum :
       {&costs.analysis_cpu, &costs.extraction.wall, &costs.extraction.cpu, &costs.exporting.wall,
        &costs.exporting.cpu, &costs.writer.wall, &costs.writer.cpu, &costs.analysis.wall,
        &costs.analysis.cpu, &costs.preparation.wall, &costs.preparation.cpu}) {
    *sum /= runs;
  }
  state.counters["analysis_cpu_ms_per_page"] = costs.analysis_cpu * 1000 / costs.pages;
  state.counters["analysis_to_mutool"] = costs.analyse.wall / costs.mutool.wall;
  state.counters["analysis_to_mutool_cpu"] = costs.analyse.cpu / costs.mutool.cpu;
  state.counters["peak_mb"] = costs.analyse.peak_mb;
  state.counters["export_to_extraction"] = costs.exporting.wall / costs.extraction.wall;
  state.counters["export_to_extraction_cpu"] = costs.exporting.cpu / costs.extraction.cpu;
  state.counters["export_to_analysis"] = costs.exporting.wall / costs.analysis.wall;
  state.counters["first_call_to_mutool"] = costs.first_call.wall / costs.mutool.wall;
  state.counters["program_peak_mb"] = costs.opening.peak_mb;
  state.counters["auto_first_call_to_mutool"] = costs.first_call_auto.wall / costs.mutool.wall;
  state.counters["auto_to_given_cpu"] = costs.first_call_auto.cpu / costs.first_call_given.cpu;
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

struct TableCosts {
  bench::Cost mutool, analyse;
  double detections = 0;
};

std::map<std::size_t, TableCosts>& table_results() {
  static std::map<std::size_t, TableCosts> by_size;
  return by_size;
}

void TableAnalysis(benchmark::State& state) {
  const auto pages = static_cast<std::size_t>(state.range(0));
  const bench::TemporaryFile pdf("table-" + std::to_string(pages) + ".pdf",
                                 bench::table_pdf(pages));
  const bench::TemporaryFile report("table-report.txt", "");
  TableCosts costs;
  for (auto _ : state) {
    costs.mutool +=
        bench::run_process({"mutool", "draw", "-q", "-F", "txt", "-o", "/dev/null", pdf.path()});
    const bench::Cost analyse = bench::run_process(task("analyse", pdf.path()), {}, report.path());
    costs.analyse += analyse;
    costs.detections = bench::reported(report.path(), "detections");
    state.SetIterationTime(analyse.wall);
  }
  state.counters["analysis_to_mutool"] = costs.analyse.wall / costs.mutool.wall;
  state.counters["analysis_to_mutool_cpu"] = costs.analyse.cpu / costs.mutool.cpu;
  table_results()[pages] = costs;
}

BENCHMARK(TableAnalysis)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
                c.analysis_cpu * per_page, c.extraction.cpu * per_page, c.analyse.peak_mb,
                c.extract.peak_mb);
  }
  std::printf(
      "Objectifs : CPU par page constant ; mémoire de pointe constante (celle de la plus "
      "grande page).\n");
  std::printf(
      "\nExport masqué de chaque détection avec sa vérification et sa seconde lecture, contre "
      "l'extraction du texte et contre l'analyse (même processus), en temps réel et en temps "
      "CPU ; objectifs ≤ 3 × l'extraction à chaque taille, ≤ 2 × l'analyse à 100 et 1 000 "
      "pages\n");
  std::printf("%8s %9s %9s %15s %9s %11s %9s %10s %12s\n", "pages", "export", "CPU",
              "écriture seule", "CPU", "/ analyse", "CPU", "valeurs", "problèmes");
  for (const auto& [pages, c] : results()) {
    std::printf("%8zu %8.2f× %8.2f× %14.2f× %8.2f× %10.2f× %8.2f× %10.0f %12.0f\n", pages,
                c.exporting.wall / c.extraction.wall, c.exporting.cpu / c.extraction.cpu,
                c.writer.wall / c.extraction.wall, c.writer.cpu / c.extraction.cpu,
                c.exporting.wall / c.analysis.wall, c.exporting.cpu / c.analysis.cpu, c.values,
                c.problems);
  }
  constexpr double mb = 1024 * 1024;
  std::printf(
      "\nouvrir_document du fichier en premier document du programme (ce qu'il prépare au "
      "démarrage prêt), de l'appel à la réponse, contre mutool draw -F txt (processus entier) ; "
      "mémoire de pointe du processus contre celle de l'analyse seule et la taille de la "
      "réponse\n");
  std::printf("%8s %9s %9s %13s %12s %11s %11s %18s\n", "pages", "appel", "CPU", "préparation s",
              "programme Mo", "analyse Mo", "réponse Mo", "surcroît / réponse");
  for (const auto& [pages, c] : results()) {
    const double answer_mb = c.answer_bytes / mb;
    std::printf("%8zu %8.2f× %8.2f× %13.3f %12.1f %11.1f %11.1f %17.2f×\n", pages,
                c.first_call.wall / c.mutool.wall, c.first_call.cpu / c.mutool.cpu,
                c.preparation.wall, c.opening.peak_mb, c.analyse.peak_mb, answer_mb,
                (c.opening.peak_mb - c.analyse.peak_mb) / answer_mb);
  }
  std::printf(
      "Objectifs : le premier document de 10 pages ≤ 1,0 × mutool ; la réponse tenue une fois, "
      "surcroît ≤ 1,2 × la réponse à chaque taille.\n");
  std::printf(
      "\nAvec les termes de l'interface (type de document et métier automatiques) : l'analyse "
      "(processus entier) et ouvrir_document en premier document, contre mutool draw -F txt et "
      "contre les mêmes avec le type et le métier choisis donnés (%.*s, %.*s)\n",
      static_cast<int>(bench::chosen_type.size()), bench::chosen_type.data(),
      static_cast<int>(bench::chosen_profile.size()), bench::chosen_profile.data());
  std::printf("%8s %9s %9s %10s %9s %9s %9s %9s %10s %9s %11s\n", "pages", "analyse", "CPU",
              "/ donnés", "CPU", "appel", "CPU", "donnés", "/ donnés", "CPU", "détections");
  for (const auto& [pages, c] : results()) {
    std::printf("%8zu %8.2f× %8.2f× %9.2f× %8.2f× %8.2f× %8.2f× %8.2f× %9.2f× %8.2f× %11.0f\n",
                pages, c.analyse_auto.wall / c.mutool.wall, c.analyse_auto.cpu / c.mutool.cpu,
                c.analyse_auto.wall / c.analyse_given.wall,
                c.analyse_auto.cpu / c.analyse_given.cpu, c.first_call_auto.wall / c.mutool.wall,
                c.first_call_auto.cpu / c.mutool.cpu, c.first_call_given.wall / c.mutool.wall,
                c.first_call_auto.wall / c.first_call_given.wall,
                c.first_call_auto.cpu / c.first_call_given.cpu, c.detections_auto);
    if (c.detections_auto != c.detections_given) {
      std::printf("   les choix automatiques ne sont pas ceux donnés : %.0f détections données\n",
                  c.detections_given);
    }
  }
  std::printf(
      "Objectifs : l'appel ≤ 1,15 × le même avec le type et le métier donnés, et ≤ 1,0 × mutool "
      "à chaque taille (le premier document de 10 pages compris) ; l'analyse en processus entier, "
      "qui prépare aussi ce que le programme prépare au démarrage, ≤ 1,5 × mutool.\n");
  std::printf(
      "\nAnalyse (processus entier) d'un tableau, filets entre les lignes et cellules sur deux "
      "lignes, contre mutool draw -F txt ; objectif ≤ 1,1 ×\n");
  std::printf("%8s %9s %9s %11s\n", "pages", "analyse", "CPU", "détections");
  for (const auto& [pages, c] : table_results()) {
    std::printf("%8zu %8.2f× %8.2f× %11.0f\n", pages, c.analyse.wall / c.mutool.wall,
                c.analyse.cpu / c.mutool.cpu, c.detections);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return zephane::bench::run_benchmarks(argc, argv, print_summary);
}
