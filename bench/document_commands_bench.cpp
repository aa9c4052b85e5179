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
#include <future>
#include <string>
#include <vector>

#include "app_state.h"
#include "bench_documents.h"
#include "bench_runs.h"
#include "command_table.h"
#include "dispatcher.h"
#include "zephane/intake/intake.h"

namespace {

namespace app = zephane::app;
namespace bench = zephane::bench;
namespace pdf = zephane::pdf;

class NoEvents : public app::EventSink {
 public:
  void emit(std::string_view, std::string) override {}
};

// The program's state and dispatcher, with the engine module beside the benchmark.
class Program {
 public:
  Program()
      : folder_(std::filesystem::temp_directory_path() / "zephane-bench-state"),
        user_state_(folder_),
        dispatcher_(app::program_commands(), state_, user_state_, app::Folders{folder_, {}, {}}) {
    const std::vector<std::filesystem::path> folders{bench::program_folder() / "pdf"};
    pdf::load_pdf_engine_from(state_.engine, pdf::engine_load_error(), folders);
  }

  app::Reply call(std::string_view name, app::Json arguments) {
    std::promise<app::Reply> answer;
    std::future<app::Reply> reply = answer.get_future();
    dispatcher_.dispatch(
        name, std::move(arguments),
        app::Responder([&answer](app::Reply sent) { answer.set_value(std::move(sent)); }), events_);
    return reply.get();
  }

  app::AppState& state() { return state_; }

 private:
  std::filesystem::path folder_;
  app::AppState state_;
  app::UserStateFile user_state_;
  NoEvents events_;
  app::Dispatcher dispatcher_;
};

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
    Program program;  // a fresh state, where the file is not open yet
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
  Program program;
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
      "objectif ≤ 1,3 ×\n",
      c.rendering.wall / c.mutool.wall);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_summary();
  benchmark::Shutdown();
  return 0;
}
