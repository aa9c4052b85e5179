#pragma once

// Jobs run side by side on worker threads, each followed on the calling thread by what
// takes its result, in the order the jobs were given: the pages of an analysis are
// searched side by side and their findings gathered as if searched one after another.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zephane::pdf {

class OrderedJobs {
 public:
  // Up to `threads` workers; with none (or where none can start) each job and its `then`
  // run as the job is given.
  explicit OrderedJobs(std::size_t threads);
  // The jobs under way end; those not started are dropped, and no `then` runs.
  ~OrderedJobs();

  OrderedJobs(const OrderedJobs&) = delete;
  OrderedJobs& operator=(const OrderedJobs&) = delete;

  // Runs `work` on a worker (or, while it waits, the calling thread), then `then` on the
  // calling thread once the `then` of every job given before has run. The `then`s of jobs done
  // meanwhile run here, and the call waits while a few jobs per worker are given and not yet taken,
  // so that their results do not pile up. What `work` throws is thrown here in place of its `then`.
  // Calling thread only.
  void add(std::function<void()> work, std::function<void()> then);

  // Returns once every job given is done and its `then` has run. Calling thread only.
  void finish();

 private:
  struct Job {
    std::function<void()> work;
    std::function<void()> then;
    bool done = false;
    std::exception_ptr failure;
  };

  void work();
  // `job`, holding `lock`, which it releases meanwhile.
  void run(Job& job, std::unique_lock<std::mutex>& lock);
  // The `then`s of the first jobs, while they are done; holding `lock`, which it releases
  // while each runs.
  void take_done(std::unique_lock<std::mutex>& lock);
  // Until the first job is done, the calling thread runs the next not started, if any: no
  // slower than alone when the workers are kept from the processors.
  void wait_for_first(std::unique_lock<std::mutex>& lock);

  std::size_t most_given_ = 0;  // jobs given and not taken, at most
  std::mutex mutex_;
  std::condition_variable given_;  // for the workers: a job to start, or stopping
  std::condition_variable done_;   // for the calling thread: the first job done
  // Given and not yet taken, oldest first; a deque keeps them in place while they run.
  std::deque<Job> jobs_;
  std::size_t started_ = 0;  // of jobs_, from its front
  bool stopping_ = false;
  std::vector<std::thread> threads_;  // last, so that they start after what they use
};

// The workers searching the pages of a document of `pages` pages is worth: as many as the
// processors the process may use, at most four, none fed fewer than four pages; none
// (the pages searched on the calling thread) with a single processor.
std::size_t search_threads(std::size_t pages);

}  // namespace zephane::pdf
