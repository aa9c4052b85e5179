#pragma once

#include <expected>
#include <string>

namespace zephane {

// A value, or one French message for the user. No exception crosses an area boundary.
template <typename T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

}  // namespace zephane
