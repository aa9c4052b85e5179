#pragma once

// Counts as a French reader writes them.

#include <cstdint>
#include <string>

namespace zephane::text {

// The decimal digits of `count` grouped by three from the right with a narrow no-break
// space (U+202F) between the groups: "7", "1 000", "139 997". Pure; any thread.
std::string french_number(std::uint64_t count);

}  // namespace zephane::text
