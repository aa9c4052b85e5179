#include "pdf/usable_processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace zephane::pdf {

std::size_t usable_processors() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (sched_getaffinity(0, sizeof usable, &usable) == 0) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(CPU_COUNT(&usable)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace zephane::pdf
