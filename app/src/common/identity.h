#pragma once

// Who the program is: the names and the version it shows and files its data under.

#include <string_view>

namespace zephane::app {

inline constexpr std::string_view product_name = "Zephane";
inline constexpr std::string_view version_text = ZEPHANE_VERSION;
// Also names the per-user folders: <XDG data>/<id>/etat.json, <XDG data>/<id>/webkit.
inline constexpr std::string_view application_id = "fr.zephane.Zephane";
inline constexpr std::string_view package_name = "zephane";
inline constexpr std::string_view package_description =
    "Zephane \u2014 masquage et pseudonymisation de PDF, 100 % hors ligne";

}  // namespace zephane::app
