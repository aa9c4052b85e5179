#pragma once

// A value or the French message for the user, as the module's functions pass them on.

#include <expected>
#include <string>
#include <string_view>

namespace zephane::ocr_module {

template <typename T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

// The French `message`, then a library's own words after a blank line and "Détail : ", as
// every message of the program gives them; the message alone when there are none.
inline std::string with_detail(std::string message, std::string_view detail) {
  if (!detail.empty()) {
    message += "\n\nDétail : ";
    message += detail;
  }
  return message;
}

}  // namespace zephane::ocr_module
