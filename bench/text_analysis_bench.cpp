// The analysis of a .txt file of 0.3, 1 and 3 MB of the varied French text, against the
// detection of the same text cut in pages of about 3 KB (what the analysis of as many
// bytes of PDF pages detects), in the same run. Prints the time per MB of each and their
// ratio with the goal after the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "bench_main.h"
#include "bench_runs.h"
#include "zephane/detect/detect.h"
#include "zephane/office/analysis.h"

namespace {

namespace bench = zephane::bench;

struct SizeCosts {
  double megabytes = 0;
  double analysis_cpu = 0, pages_cpu = 0;  // sums over the runs
  double runs = 0;
};

std::map<int, SizeCosts>& results() {
  static std::map<int, SizeCosts> by_size;
  return by_size;
}

// Sizes in tenths of a megabyte.
void TextFileAgainstPages(benchmark::State& state) {
  const auto tenths = static_cast<int>(state.range(0));
  const std::string text = bench::varied_text(static_cast<std::size_t>(tenths) * 100'000);
  const std::vector<std::string> pages = bench::cut_in_pages(text);
  SizeCosts costs;
  costs.megabytes = static_cast<double>(text.size()) / 1e6;
  for (auto _ : state) {
    const bench::Cost analysis = bench::measure_step([&] {
      const auto analysed =
          zephane::office::analyse_office_document(text, zephane::document::DocumentKind::text, {});
      if (!analysed) std::abort();
      benchmark::DoNotOptimize(analysed->detections.size());
    });
    costs.analysis_cpu += analysis.cpu;
    state.SetIterationTime(analysis.wall);
    costs.pages_cpu += bench::measure_step([&] {
                         for (const std::string& page : pages) {
                           benchmark::DoNotOptimize(zephane::detect::detect(page, {}));
                         }
                       }).cpu;
  }
  costs.runs = static_cast<double>(state.iterations());
  state.counters["analysis_to_pages"] = costs.analysis_cpu / costs.pages_cpu;
  results()[tenths] = costs;
}

BENCHMARK(TextFileAgainstPages)
    ->Arg(3)
    ->Arg(10)
    ->Arg(30)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void print_summary() {
  std::printf("\nAnalyse d'un .txt contre detect du même texte en pages de 3 Ko (temps CPU)\n");
  std::printf("%8s %16s %16s %10s\n", "Mo", "analyse s/Mo", "pages s/Mo", "rapport");
  for (const auto& [tenths, c] : results()) {
    std::printf("%8.1f %16.2f %16.2f %9.2f×\n", c.megabytes, c.analysis_cpu / c.runs / c.megabytes,
                c.pages_cpu / c.runs / c.megabytes, c.analysis_cpu / c.pages_cpu);
  }
  std::printf(
      "Objectif : linéaire, le même rapport à chaque taille (un fichier de 3 Mo dans "
      "le temps d'environ 3 Mo de pages).\n");
}

}  // namespace

int main(int argc, char** argv) {
  return zephane::bench::run_benchmarks(argc, argv, print_summary);
}
