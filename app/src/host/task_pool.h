#pragma once

// The worker threads that run the commands which must not hold up the window's thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zephane::app {

// Runs each submitted task on a worker thread, in submission order as workers free up.
// A worker is started whenever every worker is busy, up to `max_workers`, so a long task
// (a batch, a render waiting for the engine) never keeps a short one waiting while room
// is left. The destructor lets the queued tasks finish, then joins the workers.
class TaskPool {
 public:
  explicit TaskPool(std::size_t max_workers = 32);
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  ~TaskPool();

  // Any thread. A task must not throw. Throws std::system_error only when no worker
  // exists and none can be started.
  void submit(std::move_only_function<void()> task);

 private:
  void work();

  const std::size_t max_workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::move_only_function<void()>> queue_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace zephane::app
