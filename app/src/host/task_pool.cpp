/*
 * Runs queued tasks on threads started on demand; the queue, the idle count and the stop flag are
 * shared under one mutex.
 */
#include "host/task_pool.h"

#include <system_error>

namespace zephane::app {

TaskPool::TaskPool(std::size_t max_workers) : max_workers_(max_workers == 0 ? 1 : max_workers) {}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TaskPool::submit(std::move_only_function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    // A woken worker counts as idle until it retakes the lock, hence the comparison with the queue
    // length: one idle worker and two queued tasks start another thread.
    if (idle_ < queue_.size() && workers_.size() < max_workers_) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        // With another worker alive, the task stays queued for it.
        if (workers_.empty()) {
          queue_.pop_back();
          throw;
        }
      }
    }
  }
  wake_.notify_one();
}

void TaskPool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    // Empty here means stopping; tasks still queued at that point are run first.
    if (queue_.empty()) return;
    std::move_only_function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace zephane::app
