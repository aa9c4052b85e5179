#pragma once

// The compact JSON text of a value, as every answer and event is sent.

#include <nlohmann/json.hpp>
#include <string>

namespace zephane::app {

// Compact, UTF-8 unescaped; bytes that are not UTF-8 become U+FFFD instead of failing.
template <typename BasicJson>
std::string json_text(const BasicJson& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zephane::app
