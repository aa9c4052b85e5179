/*
 * Fills a buffer from the kernel's getrandom, asking again for the rest after a short read or an
 * interrupted call.
 */
#include "table/random_source.h"

#include <sys/random.h>

#include <cerrno>

namespace zephane::table {

bool system_random_bytes(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace zephane::table
