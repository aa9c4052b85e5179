#pragma once

// The program's start-up, from the empty state to the closed window.

namespace zephane::app::shell {

// Builds the context, the state, the command dispatcher and the window, loads the PDF
// engine once, and runs the window until it is closed. Answers the exit status: the loop's
// code (0) after the window is closed, 101 when the start-up fails, after one line on
// standard error.
int run_application();

// The status of a failed start-up.
inline constexpr int startup_failure_status = 101;

}  // namespace zephane::app::shell
