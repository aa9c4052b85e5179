#pragma once

// The folders of the user running the program, as the desktop names them.

#include "state/folders.h"

namespace zephane::app::shell {

// <XDG data home>/<application id>, the XDG Documents folder, and the resources folder of
// the running program file.
Folders user_folders();

}  // namespace zephane::app::shell
