#pragma once

// Pages of a document read ahead of the calling thread on worker threads, each with its
// own engine and document of the same bytes, and taken in page order.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "pdf/engine_internal.h"
#include "zephane/pdf/page_char.h"

namespace zephane::pdf {

// Whether the engine repaired `document`'s file (at opening, or since when it met a broken
// object): the pages of a repaired and of an unrepaired document may read differently.
bool repaired(const PdfDocument& document);

// Whether a reading's error is the engine's want of memory: the whole limit may hold
// what a worker's share could not.
bool failed_for_memory(const std::string& error);

// A worker's engine, alike `model` with `memory_share` as its memory limit, and its
// document of `bytes`, read where they are; none when either cannot be made.
struct WorkerDocument {
  std::optional<PdfEngine> engine;
  std::optional<PdfDocument> document;
};
void open_worker_document(const PdfEngine& model, std::string_view bytes,
                          std::uint64_t memory_share, WorkerDocument& into);

// How far each worker may read ahead of the page being taken.
inline constexpr std::size_t pages_ahead_per_thread = 4;

// Reads page `k` of a worker's document into a reading; `chars` is the worker's memory
// of characters, to serve again from page to page.
template <typename Reading>
using PageRead =
    std::function<void(const PdfDocument&, std::size_t k, std::vector<PageChar>& chars, Reading&)>;

// Worker threads that read pages 0 to `count` - 1 in order, each reading kept in a slot
// of a ring until it is taken. Each worker starts with an engine alike `model`.
template <typename Reading>
class ReadingAhead {
 public:
  ReadingAhead(const PdfEngine& model, std::string_view bytes, bool repaired_at_open,
               std::size_t count, std::size_t threads, PageRead<Reading> read)
      : model_(model),
        bytes_(bytes),
        repaired_at_open_(repaired_at_open),
        count_(count),
        memory_share_(EngineAccess::of(model).memory_limit / threads),
        read_(std::move(read)),
        slots_(threads * pages_ahead_per_thread) {
    try {
      for (std::size_t t = 0; t < threads; ++t) {
        {
          const std::lock_guard lock(mutex_);
          ++starting_;
        }
        threads_.emplace_back([this] { work(); });
      }
    } catch (const std::system_error&) {
      // The threads started so far do the work.
      const std::lock_guard lock(mutex_);
      --starting_;
    }
  }

  ~ReadingAhead() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    room_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  ReadingAhead(const ReadingAhead&) = delete;
  ReadingAhead& operator=(const ReadingAhead&) = delete;

  // Page k's reading, the pages taken one after another from 0; none when it cannot
  // stand for reading the pages one by one (no worker could open the document, or one's
  // was repaired while it read page k or one before).
  std::optional<Reading> take(std::size_t k) {
    std::unique_lock lock(mutex_);
    std::optional<Reading>& slot = slots_[k % slots_.size()];
    wanted_ = k;
    given_.wait(lock, [&] {
      return slot.has_value() || repaired_from_ <= k || lost_ || (starting_ == 0 && working_ == 0);
    });
    if (!slot || repaired_from_ <= k || lost_) return std::nullopt;
    std::optional<Reading> page = std::move(slot);
    slot.reset();
    taken_ = k + 1;
    lock.unlock();
    room_.notify_one();
    return page;
  }

 private:
  void work() {
    try {
      read_pages();
    } catch (...) {
      // A page taken and never given: the reading cannot go on.
      const std::lock_guard lock(mutex_);
      lost_ = true;
      stopping_ = true;
      room_.notify_all();
    }
    {
      const std::lock_guard lock(mutex_);
      --working_;
    }
    given_.notify_one();
  }

  void read_pages() {
    WorkerDocument worker;
    open_worker_document(model_, bytes_, memory_share_, worker);
    {
      const std::lock_guard lock(mutex_);
      --starting_;
      ++working_;
    }
    given_.notify_one();
    if (worker.document) read_pages_with(*worker.document);
  }

  void read_pages_with(const PdfDocument& document) {
    std::vector<PageChar> chars;
    std::unique_lock lock(mutex_);
    for (;;) {
      room_.wait(lock,
                 [&] { return stopping_ || next_ == count_ || next_ < taken_ + slots_.size(); });
      if (stopping_ || next_ == count_) return;
      const std::size_t k = next_++;
      Reading page;
      lock.unlock();
      read_(document, k, chars, page);
      const bool changed = repaired(document) != repaired_at_open_;
      lock.lock();
      if (changed) {
        repaired_from_ = std::min(repaired_from_, k);
        stopping_ = true;
        room_.notify_all();
      }
      slots_[k % slots_.size()] = std::move(page);
      if (k == wanted_ || changed) given_.notify_one();
    }
  }

  const PdfEngine& model_;
  const std::string_view bytes_;
  const bool repaired_at_open_;
  const std::size_t count_;
  const std::uint64_t memory_share_;
  const PageRead<Reading> read_;

  std::mutex mutex_;
  std::condition_variable room_;   // for the workers: a slot free, or the reading over
  std::condition_variable given_;  // for the page awaited
  std::vector<std::optional<Reading>> slots_;
  std::size_t next_ = 0;    // the next page to read
  std::size_t taken_ = 0;   // pages taken
  std::size_t wanted_ = 0;  // the page awaited, or the last taken
  std::size_t repaired_from_ = std::numeric_limits<std::size_t>::max();
  std::size_t starting_ = 0;  // threads opening their document
  std::size_t working_ = 0;   // threads past that
  bool stopping_ = false;
  bool lost_ = false;
  std::vector<std::thread> threads_;  // last, so that they start after what they use
};

}  // namespace zephane::pdf
