#pragma once

// Work the caller needs only later, done meanwhile on a thread of its own.

#include <future>
#include <system_error>
#include <type_traits>

namespace zephane::exporting::detail {

// `work` run on a thread of its own; where no thread can start, it runs when its result is
// asked for. The future waits for the work when it is dropped, so what the work reads
// must outlive the future.
template <typename Work>
std::future<std::invoke_result_t<Work>> side_work(Work work) {
  try {
    return std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, std::move(work));
  }
}

}  // namespace zephane::exporting::detail
