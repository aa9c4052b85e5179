#pragma once

// The one main of every benchmark: run what is registered, then print the ratios.

#include <benchmark/benchmark.h>

namespace zephane::bench {

// Runs the registered benchmarks, then `print_summary`, which prints each ratio with its goal.
inline int run_benchmarks(int argc, char** argv, void (*print_summary)()) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_summary();
  benchmark::Shutdown();
  return 0;
}

}  // namespace zephane::bench
