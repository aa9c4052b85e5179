#pragma once

// Fetching the update manifest over HTTPS, certificates checked.

#include <cstddef>
#include <string>

#include "state/update_settings.h"
#include "zephane/result.h"

namespace zephane::app {

inline constexpr std::size_t max_manifest_bytes = 1 << 20;

// The body of the reply at `settings.address`, redirections followed, within 15 seconds.
// Only https is used, also for redirections. Errors, as the user reads them: "Vérification
// impossible : " and the cause when no transfer can be set up; the unreachable server's
// message for any transfer failure (no network, time limit, HTTP error status, refused
// protocol or certificate); "Réponse du serveur illisible." past max_manifest_bytes. Any
// thread; blocks while the transfer runs.
Result<std::string> fetch_manifest(const UpdateSettings& settings);

inline constexpr const char* unreachable_server_message =
    "Serveur des mises à jour injoignable. Vérifiez la connexion Internet, puis réessayez.";
inline constexpr const char* unreadable_reply_message = "Réponse du serveur illisible.";

}  // namespace zephane::app
