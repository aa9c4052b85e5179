#pragma once

// The JSON answers about correspondence tables: what the interface learns of a table that
// was loaded, and what a restoring did.

#include <nlohmann/json.hpp>
#include <string>

#include "common/library_types.h"
#include "zephane/table/restore.h"

namespace zephane::app {

// {"document", "created", "entries"}: the table's document name, its creation time in
// Unix seconds and its number of correspondences.
std::string table_info_json(const Table& table);

// {"replaced", "unknown", "undrawn", "merged"}: the labels replaced, those the table lacks,
// those left in place because the output cannot draw their value, and those of several
// spellings written back as their longest: {"label", "value", "values", "places"}, each
// place {"page", "line", "sheet", "cell", "part"} with null where it has none.
nlohmann::ordered_json restore_report_value(const table::RestoreReport& report);

}  // namespace zephane::app
