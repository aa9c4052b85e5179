#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace zephane {

// A value, or one French message for the user. No exception crosses an area boundary.
template <typename T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

// The French `message`, then the failing engine's or library's own words, which are not
// French, after a blank line and "Détail : "; the message alone when there are none.
inline std::string with_detail(std::string message, std::string_view detail) {
  if (!detail.empty()) {
    message += "\n\nDétail : ";
    message += detail;
  }
  return message;
}

// A text that with_detail may have made, as its French part and its detail (empty when
// there is none), for a message that sets the French part inside a sentence of its own.
struct DetailedText {
  std::string_view text;
  std::string_view detail;
};

inline DetailedText split_detail(std::string_view text) {
  constexpr std::string_view mark = "\n\nDétail : ";
  const std::size_t at = text.find(mark);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + mark.size())};
}

}  // namespace zephane
