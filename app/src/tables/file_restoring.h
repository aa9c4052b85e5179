#pragma once

// Putting the real values of the restore table back into a pseudonymised file, written
// under a new name.

#include <filesystem>

#include "state/app_state.h"
#include "state/call_order.h"
#include "zephane/result.h"
#include "zephane/table/restore.h"

namespace zephane::app {

// Copies the restore table's entries and releases its lock, refuses a destination that is
// the source's file, restores the source with the engine held (for every kind of file),
// then writes the result to `destination` as write_output_file writes. Errors:
// no_restore_table_message, keeps_source_file_message, the engine's, restore_file's,
// "Écriture impossible : " and the cause, or the state's when a lock is unusable. Nothing
// is written on failure. `turn` passes once the entries are copied. Any thread.
Result<table::RestoreReport> restore_into_file(AppState& state, const std::filesystem::path& source,
                                               const std::filesystem::path& destination,
                                               CallTurn& turn);

}  // namespace zephane::app
