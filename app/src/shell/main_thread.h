#pragma once

// Handing work to the window's thread from any thread.

#include <functional>

namespace zephane::app::shell {

// Queues `work` on the main loop and returns at once; never waits for it. `work` must not
// throw.
void post_to_main_thread(std::move_only_function<void()> work);

}  // namespace zephane::app::shell
