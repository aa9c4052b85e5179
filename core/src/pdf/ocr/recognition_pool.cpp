/*
 * Runs recognition on worker threads and hands the results back in order. The calling thread makes
 * pictures and queues them by index, workers take them from the front and finish in whatever order
 * they can, and each result lands in the slot of its index, where the calling thread waits for it.
 * One mutex guards the queue, the slots and the closing flag, and one condition variable signals
 * every change to them. Leaving the scope of the workers closes the queue and joins the threads.
 */
#include "pdf/ocr/recognition_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "pdf/usable_processors.h"

namespace zephane::pdf {

namespace {

using Lines = Result<std::vector<ScannedLine>>;

// Worker threads that recognise the pictures handed to them, each result kept in its slot
// (made before any thread starts, so that a worker never allocates to give it).
class Workers {
 public:
  Workers(std::size_t threads, std::size_t count) : results_(count) {
    try {
      for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // The threads started so far do the work.
    }
  }

  // Drops the pictures still queued, but a recognition under way runs to its end before its thread
  // sees `closing_`, so this can block for that long.
  ~Workers() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
      waiting_.clear();
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  std::size_t started() const { return threads_.size(); }

  void recognise(std::size_t k, image::RgbImage picture) {
    {
      const std::lock_guard lock(mutex_);
      waiting_.emplace_back(k, std::move(picture));
    }
    // Workers and the calling thread wait on the same condition variable for different things;
    // waking just one could wake the wrong one and leave the picture lying.
    changed_.notify_all();
  }

  // A result that needs no recognition.
  void give(std::size_t k, Lines result) {
    {
      const std::lock_guard lock(mutex_);
      results_[k] = std::move(result);
    }
    changed_.notify_all();
  }

  // Blocks until slot k is filled, then empties it, so each k may be waited for once only: a
  // second wait would not end. An error fills the slot as well as a success does.
  Lines wait_for(std::size_t k) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return results_[k].has_value(); });
    Lines result = std::move(*results_[k]);
    results_[k].reset();
    return result;
  }

 private:
  void work() {
    prepare_recognition();
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
      if (closing_) return;
      auto [k, picture] = std::move(waiting_.front());
      waiting_.pop_front();
      // The lock is let go while recognising, so that other workers can take pictures and the
      // calling thread can queue them; it is held again before the slot is written.
      lock.unlock();
      Lines lines = recognize_picture(std::move(picture));
      lock.lock();
      results_[k] = std::move(lines);
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<std::size_t, image::RgbImage>> waiting_;
  std::vector<std::optional<Lines>> results_;
  bool closing_ = false;
  std::vector<std::thread> threads_;  // last, so that they start after what they use
};

void recognise_here(std::size_t count,
                    const std::function<Result<image::RgbImage>(std::size_t)>& make,
                    const std::function<bool(std::size_t, Lines)>& take) {
  for (std::size_t k = 0; k < count; ++k) {
    Result<image::RgbImage> picture = make(k);
    if (!take(k, picture ? recognize_picture(std::move(*picture))
                         : Lines(std::unexpected(picture.error())))) {
      return;
    }
  }
}

}  // namespace

void recognise_in_order(std::size_t count, std::size_t threads,
                        const std::function<Result<image::RgbImage>(std::size_t)>& make,
                        const std::function<bool(std::size_t, Lines)>& take) {
  if (count == 0) return;
  // Even one picture goes to a worker: its engine loads while this thread makes the picture.
  Workers workers(std::clamp<std::size_t>(threads, 1, count), count);
  if (workers.started() == 0) return recognise_here(count, make, take);
  // Counts the threads that did start, not those asked for. With 4 started and 2 ahead, pictures 0
  // to 5 are made before result 0 is taken, then picture 6 before result 1.
  const std::size_t most_ahead = workers.started() + recognition_pictures_ahead;
  std::size_t made = 0;
  for (std::size_t k = 0; k < count; ++k) {
    for (; made < count && made < k + most_ahead; ++made) {
      Result<image::RgbImage> picture = make(made);
      if (picture) {
        workers.recognise(made, std::move(*picture));
      } else {
        // A failed picture takes its place in the order without passing through a worker.
        workers.give(made, std::unexpected(picture.error()));
      }
    }
    if (!take(k, workers.wait_for(k))) return;
  }
}

std::size_t recognition_threads(std::size_t pages) {
  // With 20 pages, 4 usable processors give 4 threads and 16 give 8, the cap.
  return std::min({pages, usable_processors(), max_recognition_threads});
}

}  // namespace zephane::pdf
