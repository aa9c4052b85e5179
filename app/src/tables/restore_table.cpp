/*
 * Keeps the restore table in an optional that is read and changed inside with_slot's callback, so
 * a load, a close and a reading cannot interleave. An empty optional means no table is loaded: the
 * two readers answer no_restore_table_message, while closing an empty slot succeeds.
 */
#include "tables/restore_table.h"

#include <string>
#include <utility>

#include "state/guarded_slot.h"

namespace zephane::app {

Result<void> load_restore_table(TableSlot& slot, Table table) {
  return with_slot(slot, [&](std::optional<Table>& held) -> Result<void> {
    held = std::move(table);
    return {};
  });
}

Result<void> close_restore_table(TableSlot& slot) {
  return with_slot(slot, [](std::optional<Table>& held) -> Result<void> {
    held.reset();
    return {};
  });
}

Result<std::vector<Correspondence>> restore_entries(TableSlot& slot) {
  return with_slot(slot, [](std::optional<Table>& held) -> Result<std::vector<Correspondence>> {
    if (!held) return fail(std::string(no_restore_table_message));
    // Returned by value, so the caller works on its copy after the lock is released.
    return held->entries;
  });
}

Result<table::RestoredText> restore_pasted_text(TableSlot& slot, std::string_view text) {
  return with_slot(slot, [&](std::optional<Table>& held) -> Result<table::RestoredText> {
    if (!held) return fail(std::string(no_restore_table_message));
    return table::restore_text(text, held->entries);
  });
}

}  // namespace zephane::app
