#pragma once

// The table as the encrypted file holds it: compact JSON in UTF-8.

#include <string_view>

#include "table/secret.h"
#include "zephane/result.h"
#include "zephane/table/table.h"

namespace zephane::table {

// {"version":…,"document":…,"created":…,"entries":[{"pseudonym":…,"category":…,
// "values":[…]},…]} with no white space. A text that is not valid UTF-8 is written
// with U+FFFD in place of its bad bytes, so that every written table reads back.
SecretBytes write_table_json(const Table& table);

// The strict reader: members in any order, unknown members skipped, a repeated or
// missing member refused, null refused, the array forms [version, document, created,
// entries] and [pseudonym, category, values] accepted. A fault gives its description
// followed by " at line L column C", C being the bytes read on that line.
Result<Table> read_table_json(std::string_view plaintext);

}  // namespace zephane::table
