#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace zephane::table {

// Fills the span with unpredictable bytes; false when no bytes can be had.
using RandomSource = std::function<bool(std::span<std::uint8_t>)>;

// The operating system's cryptographic random source. Any thread.
bool system_random_bytes(std::span<std::uint8_t> out);

}  // namespace zephane::table
