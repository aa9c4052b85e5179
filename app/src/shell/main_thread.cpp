/*
 * Moves the work to the heap and runs it once from a main loop source, whose destroy notify
 * deletes it even if it never ran.
 */
#include "shell/main_thread.h"

#include <glib.h>

namespace zephane::app::shell {

namespace {

using Work = std::move_only_function<void()>;

gboolean run_once(gpointer data) {
  (*static_cast<Work*>(data))();
  return G_SOURCE_REMOVE;
}

void drop(gpointer data) { delete static_cast<Work*>(data); }

}  // namespace

void post_to_main_thread(std::move_only_function<void()> work) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new Work(std::move(work)), drop);
}

}  // namespace zephane::app::shell
