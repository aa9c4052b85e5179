#pragma once

// Work on a locked value that answers the internal error when the lock is poisoned.

#include <utility>

#include "zephane/guarded.h"
#include "zephane/result.h"

namespace zephane::app {

// What a command answers when a lock was left unusable by an earlier failure.
inline constexpr const char* state_unavailable_message = "Erreur interne : état indisponible.";

// Runs `work` on the value of `slot` under its lock and answers what it returns (a Result),
// or state_unavailable_message when the lock is poisoned.
template <typename Value, typename Work>
auto with_slot(Guarded<Value>& slot, Work&& work) -> decltype(work(std::declval<Value&>())) {
  auto lease = slot.lock();
  if (lease.poisoned()) return fail(state_unavailable_message);
  return work(*lease);
}

}  // namespace zephane::app
