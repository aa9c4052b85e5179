#include "pdf/reading/page_reading.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdf/engine_internal.h"
#include "pdf/reading/mapped_memory.h"
#include "pdf/reading/reading_ahead.h"
#include "pdf/usable_processors.h"
#include "zephane/pdf/page_ocr.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

namespace {

// A worker's engine and document cost about what reading five pages does (its fonts
// loaded again, mostly): each is given at least as many. From ten pages on, two workers
// answer a fifth sooner than the calling thread reading alone, for a sixth more CPU.
constexpr std::size_t pages_worth_a_thread = 5;
// Past four, the reading is no longer what the analysis waits for.
constexpr std::size_t most_reading_threads = 4;

// `chars` is the memory of the characters read, to serve again from page to page.
void read_page(const PdfDocument& document, std::size_t page, std::vector<PageChar>& chars,
               PageReading& into) {
  // Its size and images: its other objects are counted only where it shows no character.
  into.info = document.page_info_with_images(page);
  into.damage = {};
  into.kept = into.info
                  ? kept_text_layer(document, static_cast<std::uint16_t>(page), chars, into.damage)
                  : Result<bool>(false);
  std::pmr::memory_resource* const memory = &mapped_memory();
  into.packed = into.kept && *into.kept ? KeptPage(chars, memory) : KeptPage(memory);
}

// A reading that failed for want of memory, which the whole limit may hold.
bool short_of_memory(const PageReading& page) {
  return page.info ? !page.kept && failed_for_memory(page.kept.error())
                   : failed_for_memory(page.info.error());
}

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
  std::optional<ReadingAhead<PageReading>> readers(std::in_place, engine, bytes, repaired(document),
                                                   count, threads, read_page);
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

std::size_t ahead_workers(std::size_t pages, std::size_t most) {
  const std::size_t threads = reading_threads(pages);
  return threads > 1 ? std::min(threads, most) : 0;
}

std::string unloadable_pages_warning(std::size_t first, std::size_t count, const std::string& cause,
                                     std::string_view alone, std::string_view together) {
  const DetailedText described = split_detail(cause);
  const std::string number = std::to_string(first + 1);
  std::string warning =
      "Page " + number + " impossible à charger (" + std::string(described.text) + ") : ";
  if (first + 1 == count) {
    warning += alone;
  } else {
    warning += "les pages " + number + " à " + std::to_string(count) + " " + std::string(together);
  }
  return with_detail(std::move(warning), described.detail);
}

}  // namespace zephane::pdf
