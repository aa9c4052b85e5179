#pragma once

// accepter_cgu and etat_utilisateur: the terms-of-use acceptance and the per-user state
// as the page reads it at start-up.

#include <string>

#include "command/command_arguments.h"
#include "state/user_state_file.h"
#include "zephane/result.h"

namespace zephane::app {

// Stores the accepted version with the date of now, then answers the user state.
// Error: "Enregistrement impossible : " and the system's text.
Result<std::string> accepter_cgu(const AccepterCguArguments& arguments, UserStateFile& file);

// The user state as the file holds it now.
Result<std::string> etat_utilisateur(UserStateFile& file);

}  // namespace zephane::app
