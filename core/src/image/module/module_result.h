#pragma once

// A value or the French message for the user, as the module's functions pass them on.

#include <expected>
#include <string>

namespace zephane::ocr_module {

template <typename T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

}  // namespace zephane::ocr_module
