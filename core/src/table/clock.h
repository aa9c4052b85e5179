#pragma once

#include <chrono>
#include <cstdint>

namespace zephane::table {

// Whole seconds since the Unix epoch, truncated; 0 for any reading before 1970.
std::uint64_t seconds_since_epoch(std::chrono::system_clock::time_point reading);

}  // namespace zephane::table
