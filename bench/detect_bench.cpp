// Detection throughput on the varied French text: one text of 1, 3 and 10 MB detected
// whole, against the same text cut in pages of about 3 KB (the units a PDF analysis passes
// to detection) in the same run, and one simple pattern searched over those pages beside.
// Prints the speeds (in CPU time) and their ratios with the goal after the table.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "bench_main.h"
#include "bench_runs.h"
#include "zephane/detect/detect.h"
#include "zephane/text/regex.h"

namespace {

constexpr std::size_t megabyte = 1'000'000;

const std::string& text_of(std::size_t megabytes) {
  static std::map<std::size_t, std::string> texts;
  auto [at, added] = texts.try_emplace(megabytes);
  if (added) at->second = zephane::bench::varied_text(megabytes * megabyte);
  return at->second;
}

std::map<std::string, double>& speeds() {
  static std::map<std::string, double> bytes_per_second;
  return bytes_per_second;
}

void keep_speed(benchmark::State& state, const std::string& name, std::size_t bytes,
                double seconds) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  speeds()[name] = static_cast<double>(state.iterations() * bytes) / seconds;
}

// CPU time, which a busy machine disturbs less than wall time.
template <typename Step>
double timed(Step step) {
  return zephane::bench::measure_step(step).cpu;
}

void BM_DetectPages(benchmark::State& state) {
  const std::string& text = text_of(1);
  const std::vector<std::string> pages = zephane::bench::cut_in_pages(text);
  double seconds = 0;
  for (auto _ : state) {
    seconds += timed([&] {
      for (const std::string& page : pages) {
        benchmark::DoNotOptimize(zephane::detect::detect(page, {}));
      }
    });
  }
  keep_speed(state, "pages", text.size(), seconds);
}

void BM_DetectWholeText(benchmark::State& state) {
  const auto megabytes = static_cast<std::size_t>(state.range(0));
  const std::string& text = text_of(megabytes);
  double seconds = 0;
  for (auto _ : state) {
    seconds += timed([&] { benchmark::DoNotOptimize(zephane::detect::detect(text, {})); });
  }
  keep_speed(state, std::to_string(megabytes) + " Mo", text.size(), seconds);
}

void BM_SimplePattern(benchmark::State& state) {
  const std::string& text = text_of(1);
  const std::vector<std::string> pages = zephane::bench::cut_in_pages(text);
  const zephane::text::Regex postcode = zephane::text::Regex::compile_fixed("\\b\\d{5}\\b");
  double seconds = 0;
  for (auto _ : state) {
    seconds += timed([&] {
      for (const std::string& page : pages) benchmark::DoNotOptimize(postcode.find_all(page));
    });
  }
  keep_speed(state, "motif simple", text.size(), seconds);
}

BENCHMARK(BM_DetectPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectWholeText)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplePattern)->Unit(benchmark::kMillisecond);

void print_summary() {
  const double pages = speeds()["pages"];
  std::printf("\ndetect en pages de 3 Ko : %.1f Mo/s (référence)\n", pages / 1e6);
  for (const char* size : {"1 Mo", "3 Mo", "10 Mo"}) {
    const double whole = speeds()[size];
    std::printf("detect sur un texte de %s : %.1f Mo/s, %.2f× la référence\n", size, whole / 1e6,
                pages > 0 ? whole / pages : 0.0);
  }
  std::printf("Objectif : le même débit quelle que soit la longueur du texte (1×).\n");
  const double simple = speeds()["motif simple"];
  std::printf("motif simple sur les mêmes pages : %.1f Mo/s, %.1f× detect en pages\n", simple / 1e6,
              pages > 0 ? simple / pages : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  return zephane::bench::run_benchmarks(argc, argv, print_summary);
}
