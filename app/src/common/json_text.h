#pragma once

// The compact JSON text of a value, as every answer and event is sent, and the values
// answers share.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zephane::app {

// Compact, UTF-8 unescaped; bytes that are not UTF-8 become U+FFFD instead of failing.
using OrderedJson = nlohmann::ordered_json;

// A text, or null when there is none.
inline OrderedJson text_or_null(const std::optional<std::string>& text) {
  return text ? OrderedJson(*text) : OrderedJson(nullptr);
}

template <typename BasicJson>
std::string json_text(const BasicJson& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zephane::app
