#pragma once

// The plain form of a correspondence table: a CSV file with the real values in clear.

#include <string>
#include <vector>

#include "zephane/table/table.h"

namespace zephane::table {

// The whole file: UTF-8 byte-order mark, "pseudonyme;categorie;valeurs", then one line
// per entry (pseudonym, category, values joined with " | "), every field in double
// quotes with quotes doubled and line breaks turned into spaces, each line ended by a
// line feed. Only the entries are written. Never fails; any thread.
std::string table_to_csv(const std::vector<Correspondence>& entries);

}  // namespace zephane::table
