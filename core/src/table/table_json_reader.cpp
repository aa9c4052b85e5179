/*
 * Builds a Table from its JSON text with a single StrictJson reader. read_table_json starts the
 * reader, read_table takes the outer record, and read_entry runs for each element of its list.
 * They all advance the same reader, so each callback must consume exactly one value before it
 * returns.
 */
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "table/strict_json.h"
#include "table/table_json.h"

namespace zephane::table {

namespace {

// The order is part of the format: it is the order of the array form, and its indexes are the case
// numbers in read_entry, with "values" as the default. The same holds for table_members and
// read_table.
constexpr std::array<std::string_view, 3> entry_members{"pseudonym", "category", "values"};
constexpr std::array<std::string_view, 4> table_members{"version", "document", "created",
                                                        "entries"};

Result<Correspondence> read_entry(StrictJson& json) {
  Correspondence entry;
  auto read = json.read_record(
      entry_members, "an entry (object or array)", [&](std::size_t member) -> Result<void> {
        switch (member) {
          case 0:
            return store(json.read_string(), entry.pseudonym);
          case 1:
            return store(json.read_string(), entry.category);
          default:
            return store(json.read_list<std::string>("an array of strings",
                                                     [&] { return json.read_string(); }),
                         entry.values);
        }
      });
  if (!read) return std::unexpected(std::move(read).error());
  return entry;
}

Result<Table> read_table(StrictJson& json) {
  Table table;
  // Held in 64 bits because read_unsigned returns that width; the limit passed below refuses
  // 4294967296 and above, so the later cast to 32 bits loses nothing.
  std::uint64_t version = 0;
  auto read = json.read_record(
      table_members, "a table (object or array)", [&](std::size_t member) -> Result<void> {
        switch (member) {
          case 0:
            return store(json.read_unsigned(UINT32_MAX, "an unsigned 32-bit integer"), version);
          case 1:
            return store(json.read_string(), table.document);
          case 2:
            return store(json.read_unsigned(UINT64_MAX, "an unsigned 64-bit integer"),
                         table.created);
          default:
            return store(json.read_list<Correspondence>("an array of entries",
                                                        [&] { return read_entry(json); }),
                         table.entries);
        }
      });
  if (!read) return std::unexpected(std::move(read).error());
  table.version = static_cast<std::uint32_t>(version);
  return table;
}

}  // namespace

Result<Table> read_table_json(std::string_view plaintext) {
  StrictJson json(plaintext);
  auto table = read_table(json);
  if (!table) return table;
  // Runs after the table is complete, so that a valid table followed by other text is refused.
  if (auto end = json.finish(); !end) return std::unexpected(std::move(end).error());
  return table;
}

}  // namespace zephane::table
