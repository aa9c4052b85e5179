#pragma once

// ouvrir_lien: an https link from the page opened in the user's browser.

#include <string>
#include <string_view>

#include "command/command_arguments.h"
#include "command/link_opener.h"
#include "zephane/result.h"

namespace zephane::app {

// An "https://" link of valid UTF-8 holding no white space and no control character.
bool is_openable_link(std::string_view url);

// Error: "Lien refusé." for any other link, or the system's text when it cannot be opened.
Result<std::string> ouvrir_lien(const OuvrirLienArguments& arguments, LinkOpener& links);

}  // namespace zephane::app
