#include "pdf/reading/ordered_jobs.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "pdf/usable_processors.h"

namespace zephane::pdf {

namespace {

// Enough for a worker to find its next job given while it ends one.
constexpr std::size_t jobs_ahead_per_thread = 2;
// A page's search costs about what its reading does: from a few pages on, workers searching
// them while the calling thread reads the next ones repay their cold caches.
constexpr std::size_t pages_worth_a_search_thread = 4;
// Beside as many reading threads, on eight processors.
constexpr std::size_t most_search_threads = 4;

}  // namespace

OrderedJobs::OrderedJobs(std::size_t threads) {
  try {
    for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // The threads started so far do the work.
  }
  most_given_ = threads_.size() * jobs_ahead_per_thread;
}

OrderedJobs::~OrderedJobs() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  given_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void OrderedJobs::add(std::function<void()> work, std::function<void()> then) {
  if (threads_.empty()) {
    work();
    then();
    return;
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    take_done(lock);
    if (jobs_.size() < most_given_) break;
    wait_for_first(lock);
  }
  jobs_.push_back({std::move(work), std::move(then), false, {}});
  lock.unlock();
  given_.notify_one();
}

void OrderedJobs::finish() {
  std::unique_lock lock(mutex_);
  for (;;) {
    take_done(lock);
    if (jobs_.empty()) return;
    wait_for_first(lock);
  }
}

void OrderedJobs::wait_for_first(std::unique_lock<std::mutex>& lock) {
  if (started_ < jobs_.size()) {
    run(jobs_[started_++], lock);
  } else {
    done_.wait(lock, [&] { return jobs_.front().done; });
  }
}

void OrderedJobs::run(Job& job, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  try {
    job.work();
  } catch (...) {
    job.failure = std::current_exception();
  }
  lock.lock();
  job.done = true;
}

void OrderedJobs::take_done(std::unique_lock<std::mutex>& lock) {
  while (!jobs_.empty() && jobs_.front().done) {
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    --started_;
    lock.unlock();
    if (job.failure) std::rethrow_exception(job.failure);
    job.then();
    lock.lock();
  }
}

void OrderedJobs::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    given_.wait(lock, [&] { return stopping_ || started_ < jobs_.size(); });
    if (stopping_) return;
    Job& job = jobs_[started_++];
    run(job, lock);
    if (&job == &jobs_.front()) done_.notify_one();
  }
}

std::size_t search_threads(std::size_t pages) {
  const std::size_t processors = usable_processors();
  if (processors == 1) return 0;
  return std::min({processors, pages / pages_worth_a_search_thread, most_search_threads});
}

}  // namespace zephane::pdf
