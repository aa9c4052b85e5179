// `lancer_lot` over the twenty documents of the batch tests (PDFs with text and a scan,
// Word documents, workbooks, CSV, text and Markdown files) through the program's
// dispatcher, in each mode, measured against the sum of their single exports in the same
// run: `ouvrir_document` then `exporter` of each file, every detection treated by default.
// Both write and verify the same outputs; the batch should cost no more. Prints each ratio
// with its goal after the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "batch_documents.h"
#include "bench_main.h"
#include "bench_program.h"
#include "bench_runs.h"

namespace {

namespace app = zephane::app;
namespace bench = zephane::bench;
namespace fs = std::filesystem;

struct Costs {
  bench::Cost batch, singles;
};

Costs& results(const char* mode) {
  static Costs masking, pseudonymising;
  return std::string(mode) == "masquer" ? masking : pseudonymising;
}

// A folder of its own, emptied at each use.
fs::path fresh_folder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Opens and exports each file alone, as a user would one after another. Empty on success.
std::string export_one_by_one(bench::Program& program, const std::vector<fs::path>& files,
                              const fs::path& folder, const char* mode) {
  for (std::size_t index = 0; index < files.size(); ++index) {
    const app::Reply opened = program.call("ouvrir_document", {{"path", files[index]}});
    if (!opened.ok) return opened.text;
    const app::Json document = app::Json::parse(opened.text);
    const fs::path output =
        folder / (std::to_string(index) + "." + document["out_ext"].get<std::string>());
    const app::Reply exported = program.call(
        "exporter",
        {{"ids", bench::treated_ids(document)}, {"mode", mode}, {"destination", output.string()}});
    if (!exported.ok) return files[index].string() + " : " + exported.text;
  }
  return {};
}

void Batch(benchmark::State& state, const char* mode) {
  const fs::path sources = fresh_folder("zephane-bench-lot-sources");
  const std::vector<fs::path> files = app::testing::write_batch_documents(sources);
  if (files.empty()) {
    state.SkipWithError("documents du lot non écrits");
    return;
  }
  app::Json paths = app::Json::array();
  for (const fs::path& file : files) paths.push_back(file.string());
  Costs& costs = results(mode);
  for (auto _ : state) {
    bench::Program singles;  // fresh states, where no file is open yet
    const fs::path single_folder = fresh_folder("zephane-bench-lot-seuls");
    std::string failure;
    costs.singles += bench::measure_step(
        [&] { failure = export_one_by_one(singles, files, single_folder, mode); });
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }

    bench::Program batch;
    const fs::path batch_folder = fresh_folder("zephane-bench-lot");
    app::Reply summary;
    const bench::Cost ours = bench::measure_step([&] {
      summary = batch.call("lancer_lot", {{"fichiers", paths},
                                          {"dossier", batch_folder.string()},
                                          {"mode", mode},
                                          {"termes", app::Json::array()}});
    });
    if (!summary.ok) {
      state.SkipWithError(summary.text.c_str());
      break;
    }
    costs.batch += ours;
    state.SetIterationTime(ours.wall);
    std::size_t written = 0;
    const app::Json answer = app::Json::parse(summary.text);
    for (const app::Json& item : answer["items"]) {
      written += item["output"].is_string() ? 1 : 0;
    }
    state.counters["written"] = static_cast<double>(written);
  }
  state.counters["to_singles"] = costs.batch.wall / costs.singles.wall;
  fs::remove_all(sources);
}

BENCHMARK_CAPTURE(Batch, masquer, "masquer")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(Batch, pseudonymiser, "pseudonymiser")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void print_summary() {
  for (const char* mode : {"masquer", "pseudonymiser"}) {
    const Costs& c = results(mode);
    std::printf(
        "lancer_lot %s (20 documents) contre la somme de leurs exports un par un : %.2f× en "
        "temps réel, %.2f× en CPU ; objectif ≤ 1,1 ×\n",
        mode, c.batch.wall / c.singles.wall, c.batch.cpu / c.singles.cpu);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return zephane::bench::run_benchmarks(argc, argv, print_summary);
}
