/*
 * Creates tables stamped with the current time and merges lists of correspondences in place.
 */
#include "zephane/table/table.h"

#include <algorithm>
#include <utility>

#include "table/clock.h"

namespace zephane::table {

std::uint64_t seconds_since_epoch(std::chrono::system_clock::time_point reading) {
  const auto since_epoch = reading.time_since_epoch();
  // A clock set before 1970 gives a negative count, which the unsigned cast would turn into a huge
  // number.
  if (since_epoch.count() < 0) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

Table new_table(std::string document, std::vector<Correspondence> entries) {
  return Table{
      .version = 1,
      .document = std::move(document),
      .created = seconds_since_epoch(std::chrono::system_clock::now()),
      .entries = std::move(entries),
  };
}

// Entries match on the pseudonym alone: a known one keeps its category and gains just the values
// it lacks, at the end.
void merge_correspondences(std::vector<Correspondence>& target,
                           const std::vector<Correspondence>& added) {
  for (const Correspondence& entry : added) {
    const auto existing = std::ranges::find(target, entry.pseudonym, &Correspondence::pseudonym);
    if (existing == target.end()) {
      // Copied whole, repeated values included; a later entry with the same pseudonym merges into
      // this copy.
      target.push_back(entry);
      continue;
    }
    // Looked up again for each value, so repeats inside `entry` are dropped as well.
    for (const std::string& value : entry.values) {
      if (std::ranges::find(existing->values, value) == existing->values.end()) {
        existing->values.push_back(value);
      }
    }
  }
}

}  // namespace zephane::table
