#pragma once

// verifier_mises_a_jour: whether a newer version is offered, from the manifest at the
// update address.

#include <string>

#include "state/update_settings.h"
#include "state/user_state_file.h"
#include "zephane/result.h"

namespace zephane::app {

// Fetches the manifest, compares its `version` with the installed one, stamps the check
// in the per-user state file (a write failure is ignored) and answers UpdateInfo: locale,
// disponible, nouvelle, date, notes, telechargement (an https link or null) and message.
// Errors: fetch_manifest's; "Réponse du serveur illisible." when the reply is not one
// JSON value; "Réponse du serveur incomplète." when it is not an object with a text
// `version`. The state file is left as it was on every error. Any thread but the window's.
Result<std::string> verifier_mises_a_jour(const UpdateSettings& settings, UserStateFile& file);

}  // namespace zephane::app
