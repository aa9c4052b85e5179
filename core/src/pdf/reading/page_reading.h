#pragma once

// The pages of a document read for its analysis, one after another or side by side on
// worker threads, and handed over in page order either way.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "pdf/reading/kept_page.h"
#include "pdf/reading/mapped_memory.h"
#include "zephane/pdf/engine.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/result.h"

namespace zephane::pdf {

// What reading a page gives: its size and images (page_info_with_images), then, when it has one,
// kept_text_layer's answer with what of the page could not be read whole and, for a page kept, its
// characters packed where the page is read: a page read ahead takes a twentieth of the memory, and
// the characters' memory serves the thread that reads the next page. The packed page is mapped
// apart: freed by the thread that takes it, it goes back to the system rather than stay in the
// reading thread's heap.
struct PageReading {
  Result<PdfPageInfo> info = PdfPageInfo{};
  Result<bool> kept = false;
  PageDamage damage;
  KeptPage packed{&mapped_memory()};
};

// Gets page `k`'s reading, which it may take from, and answers whether to go on.
using PageTaker = std::function<bool(std::size_t k, PageReading& page)>;

// Reads pages `first` to `count` - 1 of `document` in order on the calling thread until
// `take` answers false.
void read_one_by_one(const PdfDocument& document, std::size_t first, std::size_t count,
                     const PageTaker& take);

// The same from page 0, the pages read ahead on up to `threads` worker threads, each with
// an engine_alike `engine` and its own document of `bytes` (those of `document`, read
// where they are);
// `take` runs on the calling thread, in page order. A page the workers' share of the
// memory limit cannot hold, and those after it, are read on the calling thread with
// `document`, the workers stopped. Answers false when the pages read cannot stand for
// read_one_by_one's over `document` (no worker could open the document, or one's was
// repaired while its pages were read): what `take` got is then to be dropped and
// `document` has read no page. The caller holds `engine`, which stays unused.
bool read_side_by_side(const PdfEngine& engine, std::string_view bytes, const PdfDocument& document,
                       std::size_t count, std::size_t threads, const PageTaker& take);

// The threads read_side_by_side is worth for `pages` pages in this process: as many as
// the processors it may run on, at most four, and none fed fewer than five pages; one
// means reading them one by one.
std::size_t reading_threads(std::size_t pages);

// The workers worth reading `pages` pages ahead of a pass on the calling thread, at most
// `most`: reading_threads' count, or none where that means reading them one by one.
std::size_t ahead_workers(std::size_t pages, std::size_t most);

// What is said of the pages from `first` (from 0) of the `count` the file counts when
// `first` cannot be loaded for `cause`: "Page {first} impossible à charger ({cause}) : ",
// then `alone` when it is the last page, else "les pages {first} à {count} " and
// `together`; the cause's detail, if any, after.
std::string unloadable_pages_warning(std::size_t first, std::size_t count, const std::string& cause,
                                     std::string_view alone, std::string_view together);

}  // namespace zephane::pdf
