#pragma once

// Where the update check asks, and which certificate authorities it trusts.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zephane::app {

inline constexpr std::string_view default_update_address =
    "https://www.zephane.fr/mises-a-jour/version.json";

struct UpdateSettings {
  std::string address{default_update_address};  // an https address, nothing else is fetched
  // A bundle of certificate authorities in PEM; none: the system's bundle.
  std::optional<std::filesystem::path> authorities{};
};

}  // namespace zephane::app
