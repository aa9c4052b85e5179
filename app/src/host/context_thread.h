#pragma once

// Building the application context on a start-up thread of its own.

#include <span>

#include "host/app_context.h"
#include "host/embedded_files.h"
#include "zephane/result.h"

namespace zephane::app {

inline constexpr std::size_t context_thread_stack = 8 * 1024 * 1024;

// Builds the context on a named thread with an 8 MiB stack and waits for it. Errors, as
// written to standard error before the start-up stops: the thread cannot be created
// ("unable to create thread with 8MiB stack: " and the system's text), or the build
// failed.
Result<AppContext> build_app_context_on_startup_thread(std::span<const EmbeddedFile> files);

}  // namespace zephane::app
