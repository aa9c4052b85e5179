#include "pdf/reading/page_reading.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "pdf/engine_internal.h"
#include "pdf/reading/mapped_memory.h"
#include "pdf/usable_processors.h"
#include "zephane/pdf/page_ocr.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

namespace {

// A worker's engine and document cost about what reading five pages does (its fonts
// loaded again, mostly): each is given at least this many.
constexpr std::size_t pages_worth_a_thread = 8;
// Past four, the reading is no longer what the analysis waits for.
constexpr std::size_t most_reading_threads = 4;
// How far each worker may read ahead of the page being taken.
constexpr std::size_t pages_ahead_per_thread = 4;

// `chars` is the memory of the characters read, to serve again from page to page.
void read_page(const PdfDocument& document, std::size_t page, std::vector<PageChar>& chars,
               PageReading& into) {
  into.info = document.page_info(page);
  into.kept = into.info ? kept_text_layer(document, static_cast<std::uint16_t>(page), chars)
                        : Result<bool>(false);
  std::pmr::memory_resource* const memory = &mapped_memory();
  into.packed = into.kept && *into.kept ? KeptPage(chars, memory) : KeptPage(memory);
}

bool repaired(const PdfDocument& document) {
  const EngineAccess::Document& impl = EngineAccess::of(document);
  return impl.api().repaired(impl.engine, impl.document) != 0;
}

// A reading that failed for want of memory, which the whole limit may hold.
bool short_of_memory(const PageReading& page) {
  const std::string cause = engine_failure_text(ZPE_ERR_MEMORY);
  const auto ends_so = [&](const std::string& error) { return error.ends_with(cause); };
  return page.info ? !page.kept && ends_so(page.kept.error()) : ends_so(page.info.error());
}

// Worker threads, each with its engine and document, that read the pages in order, each
// reading kept in a slot of a ring until it is taken.
class Readers {
 public:
  Readers(const PdfEngine& model, std::string_view bytes, bool repaired_at_open, std::size_t count,
          std::size_t threads)
      : model_(model),
        bytes_(bytes),
        repaired_at_open_(repaired_at_open),
        count_(count),
        memory_share_(EngineAccess::of(model).memory_limit / threads),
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

  ~Readers() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    room_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  Readers(const Readers&) = delete;
  Readers& operator=(const Readers&) = delete;

  // Page k's reading, the pages taken one after another from 0; none when it cannot
  // stand for reading the pages one by one.
  std::optional<PageReading> take(std::size_t k) {
    std::unique_lock lock(mutex_);
    std::optional<PageReading>& slot = slots_[k % slots_.size()];
    wanted_ = k;
    given_.wait(lock, [&] {
      return slot.has_value() || repaired_from_ <= k || lost_ || (starting_ == 0 && working_ == 0);
    });
    if (!slot || repaired_from_ <= k || lost_) return std::nullopt;
    std::optional<PageReading> page = std::move(slot);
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
    Result<PdfEngine> engine = engine_alike(model_);
    std::optional<PdfDocument> document;
    if (engine) {
      engine->set_memory_limit(memory_share_);
      if (auto opened = open_engine_document(*engine, bytes_, OpenedBytes::in_place)) {
        document = std::move(*opened);
      }
    }
    {
      const std::lock_guard lock(mutex_);
      --starting_;
      ++working_;
    }
    given_.notify_one();
    if (document) read_pages_with(*document);
  }

  void read_pages_with(const PdfDocument& document) {
    std::vector<PageChar> chars;
    std::unique_lock lock(mutex_);
    for (;;) {
      room_.wait(lock,
                 [&] { return stopping_ || next_ == count_ || next_ < taken_ + slots_.size(); });
      if (stopping_ || next_ == count_) return;
      const std::size_t k = next_++;
      PageReading page;
      lock.unlock();
      read_page(document, k, chars, page);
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

  std::mutex mutex_;
  std::condition_variable room_;   // for the workers: a slot free, or the reading over
  std::condition_variable given_;  // for the page awaited
  std::vector<std::optional<PageReading>> slots_;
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

}  // namespace

void read_one_by_one(const PdfDocument& document, std::size_t first, std::size_t count,
                     const PageTaker& take) {
  PageReading page;
  std::vector<PageChar> chars;
  for (std::size_t k = first; k < count; ++k) {
    read_page(document, k, chars, page);
    if (!take(k, page)) return;
  }
}

bool read_side_by_side(const PdfEngine& engine, std::string_view bytes, const PdfDocument& document,
                       std::size_t count, std::size_t threads, const PageTaker& take) {
  std::optional<Readers> readers(std::in_place, engine, bytes, repaired(document), count, threads);
  for (std::size_t k = 0; k < count; ++k) {
    std::optional<PageReading> page = readers->take(k);
    if (!page) return false;
    if (short_of_memory(*page)) {
      readers.reset();  // their memory back before the page is read with all of it
      read_one_by_one(document, k, count, take);
      return true;
    }
    if (!take(k, *page)) return true;
  }
  return true;
}

std::size_t reading_threads(std::size_t pages) {
  return std::clamp<std::size_t>(
      std::min({usable_processors(), pages / pages_worth_a_thread, most_reading_threads}), 1,
      most_reading_threads);
}

}  // namespace zephane::pdf
