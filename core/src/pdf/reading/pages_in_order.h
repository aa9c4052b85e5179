#pragma once

// The readings of a document's pages for a pass that goes over them in order on the
// calling thread: read ahead on worker threads where that is worth it, each reading the
// same as the pass's own document would give.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/reading/reading_ahead.h"

namespace zephane::pdf {

// Items 0 to `count` - 1 read by `read` (an item stands for a page the caller chooses),
// ahead on `workers` threads (none: on the calling thread when asked) with documents of
// `bytes`, those of `document`. A reading that `short_of_memory` says the workers' share
// of the memory limit could not hold, those after it, and all of them once `document` has
// been repaired, are read with `document` on the calling thread, which may use `engine`
// and `document` meanwhile.
template <typename Reading>
class PagesInOrder {
 public:
  using ShortOfMemory = bool (*)(const Reading&);

  PagesInOrder(const PdfEngine& engine, std::string_view bytes, const PdfDocument& document,
               std::size_t count, std::size_t workers, PageRead<Reading> read,
               ShortOfMemory short_of_memory)
      : document_(document),
        repaired_at_open_(repaired(document)),
        read_(read),
        short_of_memory_(short_of_memory) {
    if (workers > 0) {
      ahead_.emplace(engine, bytes, repaired_at_open_, count, workers, std::move(read));
    }
  }

  // Item k's reading; items are asked in increasing order, each once at most.
  void read(std::size_t k, Reading& into) {
    std::optional<Reading> taken = take(k);
    if (taken && !short_of_memory_(*taken) && repaired(document_) == repaired_at_open_) {
      into = std::move(*taken);
      return;
    }
    ahead_.reset();  // their memory back before the page is read with all of it
    read_(document_, k, chars_, into);
  }

 private:
  // The workers' reading of item k, the items skipped before it dropped.
  std::optional<Reading> take(std::size_t k) {
    if (!ahead_) return std::nullopt;
    for (; next_ < k; ++next_) {
      if (!ahead_->take(next_)) return std::nullopt;
    }
    ++next_;
    return ahead_->take(k);
  }

  const PdfDocument& document_;
  const bool repaired_at_open_;
  const PageRead<Reading> read_;
  const ShortOfMemory short_of_memory_;
  std::vector<PageChar> chars_;
  std::size_t next_ = 0;  // the next item to take from the workers
  std::optional<ReadingAhead<Reading>> ahead_;
};

}  // namespace zephane::pdf
