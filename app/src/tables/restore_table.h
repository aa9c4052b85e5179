#pragma once

// The restore table: the one correspondence table loaded for putting real values back,
// kept in its own slot and replaced whole by each load.

#include <optional>
#include <string_view>
#include <vector>

#include "common/library_types.h"
#include "zephane/guarded.h"
#include "zephane/result.h"
#include "zephane/table/restore.h"

namespace zephane::app {

using TableSlot = Guarded<std::optional<Table>>;

inline constexpr std::string_view no_restore_table_message =
    "Ouvrez d'abord une table de correspondance.";

// Puts `table` in the slot in place of the one held. Error: the slot's lock is unusable.
Result<void> load_restore_table(TableSlot& slot, Table table);

// Empties the slot. Error: the slot's lock is unusable.
Result<void> close_restore_table(TableSlot& slot);

// A copy of the entries of the table held. Errors: no_restore_table_message, or the
// slot's lock is unusable.
Result<std::vector<Correspondence>> restore_entries(TableSlot& slot);

// `text` restored with the table held, read in place under the slot's lock. Errors:
// no_restore_table_message, those of restore_text, or the slot's lock is unusable.
Result<table::RestoredText> restore_pasted_text(TableSlot& slot, std::string_view text);

}  // namespace zephane::app
