#pragma once

// The one state the program keeps in memory from one command to the next. It is created
// empty at start-up and lives until the process ends; every command reaches it.
//
// Lock order, for every command that holds more than one lock:
//   1. documents before engine, and engine before the engine's load-failure record;
//   2. documents before kept_export, last_export_table and restore_table;
//   3. kept_export and last_export_table never held together;
//   4. no table slot held while engine is taken (the restore table is copied, then
//      released, before the engine is taken);
//   5. the per-user state file's lock taken alone.
// batch_stop needs no lock.

#include <atomic>
#include <optional>
#include <vector>

#include "common/library_types.h"
#include "state/guarded_slot.h"
#include "state/loaded_document.h"
#include "zephane/guarded.h"
#include "zephane/pdf/engine_loader.h"

namespace zephane::app {

// What the last complete export of several documents leaves for a forced repeat of it, so
// that the repeat continues its numbering and its common table, and never merges a table
// that another export left since.
struct KeptExport {
  PseudonymState pseudonyms;
  std::vector<Correspondence> entries;  // its common table's entries; empty when it had none
};

struct AppState {
  Guarded<DocumentSet> documents;
  pdf::EngineSlot engine;  // filled once by the start-up hook, never emptied
  Guarded<std::optional<Table>> last_export_table;
  Guarded<std::optional<Table>> restore_table;
  Guarded<std::optional<KeptExport>> kept_export;
  std::atomic<bool> batch_stop = false;
};

}  // namespace zephane::app
