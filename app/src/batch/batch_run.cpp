/*
 * Treats the files of a batch one by one with a single engine, carrying the pseudonym state and
 * the merged correspondences from file to file in a BatchRun. run_batch checks the folder,
 * treated_files loops and reports each item, treated_file handles one file, and keep_batch_table
 * stores the merged table at the end. A file that fails is recorded in its item and the loop goes
 * on.
 */
#include "batch/batch_run.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "batch/batch_answers.h"
#include "state/guarded_slot.h"
#include "state/reanalysis.h"
#include "zephane/export/batch_item.h"

namespace zephane::app {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view missing_folder_message = "Le dossier de destination n'existe pas.";
constexpr std::string_view stopped_message = "Lot interrompu.";

// The last component of the path when it names something: "/a/b/" and "a/./b/." give
// "b"; "a/..", "/" and "." give nothing.
std::string last_name(const std::string& path) {
  std::string last;
  for (const fs::path& component : fs::path(path)) {
    if (component.empty() || component == ".") continue;
    last = component.native();
  }
  return last == ".." || last == "/" ? std::string() : last;
}

// What one batch carries from one file to the next.
struct BatchRun {
  // Held by reference, so the caller's arguments must outlive the run.
  const LancerLotArguments& arguments;
  const detect::TermsList terms;
  PseudonymState pseudonyms{};
  BatchSummary summary{};
};

BatchItem treated_file(pdf::PdfEngine& engine, const std::string& source,
                       const std::atomic<bool>& stop, BatchRun& run) {
  BatchItem item{.source = source, .name = last_name(source)};
  if (stop.load(std::memory_order_relaxed)) {
    item.status = BatchStatus::annule;
    item.message = stopped_message;
    return item;
  }
  // process_batch_file is given the live state, so this copy is what a failure restores. Without
  // it, labels from a failed file would carry over into the next one.
  PseudonymState before = run.pseudonyms;
  auto entries = exporting::process_batch_file(engine, source, run.arguments.dossier,
                                               run.arguments.mode, run.terms, run.pseudonyms, item);
  if (!entries) {
    run.pseudonyms = std::move(before);
    // Only the message is set here; the status is whatever the item holds after
    // process_batch_file.
    item.message = std::move(entries.error());
    return item;
  }
  table::merge_correspondences(run.summary.table, *entries);
  return item;
}

Result<BatchSummary> treated_files(const LancerLotArguments& arguments, EventSink& events,
                                   AppState& state) {
  BatchRun run{arguments, prepared_terms(arguments.termes)};
  // Cleared before the engine is acquired, so a stop asked in between still holds: the first file
  // then sees it and is marked `annule` without being processed.
  state.batch_stop.store(false, std::memory_order_relaxed);
  auto engine = pdf::acquire_engine(state.engine);
  if (!engine) return fail(std::move(engine.error()));
  const std::size_t total = arguments.fichiers.size();
  for (std::size_t index = 0; index < total; ++index) {
    BatchItem item = treated_file(**engine, arguments.fichiers[index], state.batch_stop, run);
    // Sent before the item is moved into the summary, since it is read here. Cancelled files are
    // reported too, so with three files the index runs 0, 1, 2 even after a stop.
    events.emit(batch_progress_event, batch_progress_json(index, total, item));
    run.summary.items.push_back(std::move(item));
  }
  return std::move(run.summary);
}

Result<void> keep_batch_table(AppState& state, const BatchSummary& summary) {
  // Stays empty when nothing was merged and is stored all the same, so a table from an earlier
  // export is not kept. The title counts the summary's items, failed and cancelled ones included.
  std::optional<Table> table;
  if (!summary.table.empty()) {
    table = table::new_table("Lot de " + std::to_string(summary.items.size()) + " document(s)",
                             summary.table);
  }
  return with_slot(state.last_export_table, [&](std::optional<Table>& held) -> Result<void> {
    held = std::move(table);
    return {};
  });
}

}  // namespace

Result<BatchSummary> run_batch(const LancerLotArguments& arguments, EventSink& events,
                               AppState& state) {
  std::error_code error;
  if (!fs::is_directory(arguments.dossier, error)) return fail(std::string(missing_folder_message));
  auto summary = treated_files(arguments, events, state);
  if (!summary) return summary;
  if (auto kept = keep_batch_table(state, *summary); !kept) return fail(std::move(kept.error()));
  return summary;
}

Result<std::string> lancer_lot(const LancerLotArguments& arguments, CommandContext& context) {
  // A batch reads no open document; its files are its own.
  context.turn.pass();
  auto summary = run_batch(arguments, context.events, context.state);
  if (!summary) return fail(std::move(summary.error()));
  return batch_summary_json(*summary);
}

}  // namespace zephane::app
