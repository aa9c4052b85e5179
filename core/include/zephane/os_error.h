#pragma once

// The cause of a failed system call as the program shows it: a French description of the
// error, then " (os error N)".

#include <string>

namespace zephane {

// "aucun fichier ou dossier de ce nom (os error 2)" for ENOENT. Any thread.
std::string os_error_text(int error_number);

}  // namespace zephane
