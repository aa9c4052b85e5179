#pragma once

#include <cstddef>

namespace zephane::pdf {

// The processors this process may run on (its affinity, as `taskset` sets it), at least 1:
// a pool sized to the machine's count would crowd threads onto a few allowed ones.
std::size_t usable_processors();

}  // namespace zephane::pdf
