/*
 * Restores a file in stages that hold one lock at a time: the entries are copied out of the
 * table's slot, the source is restored with the engine held, and the result is written once the
 * engine is released. The first stage to fail ends the call, so the destination is touched by the
 * last stage alone.
 */
#include "tables/file_restoring.h"

#include <string>
#include <utility>

#include "state/source_file.h"
#include "tables/restore_table.h"
#include "zephane/export/output_file.h"
#include "zephane/export/restore_file.h"

namespace zephane::app {

Result<table::RestoreReport> restore_into_file(AppState& state, const std::filesystem::path& source,
                                               const std::filesystem::path& destination,
                                               CallTurn& turn) {
  auto entries = restore_entries(state.restore_table);
  // Passed before the error check, so the turn passes whether or not a table was loaded.
  turn.pass();
  if (!entries) return fail(std::move(entries.error()));
  if (same_file_path(source, destination)) return fail(std::string(keeps_source_file_message));
  // The lambda bounds the hold on the engine: `held` is destroyed when it returns, before the
  // write starts.
  auto restored = [&]() -> Result<table::RestoredFile> {
    auto held = pdf::acquire_engine(state.engine);
    if (!held) return fail(std::move(held.error()));
    return exporting::restore_file(**held, source, *entries);
  }();
  if (!restored) return fail(std::move(restored.error()));
  auto written = exporting::write_output_file(destination, restored->bytes);
  if (!written) return fail(std::move(written.error()));
  return std::move(restored->report);
}

}  // namespace zephane::app
