/*
 * Hands the text of each page to the caller's taker in page order, until it answers false.
 * PagesInOrder does the reading, ahead on workers or with `document` itself, and the taker runs on
 * the calling thread either way.
 */
#include <vector>

#include "pdf/reading/page_reading.h"
#include "pdf/reading/pages_in_order.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

namespace {

// The search of a page's text costs little beside its reading: as many readers as an
// analysis takes.
constexpr std::size_t most_readers = 4;

using PageTextReading = Result<PageTextRead>;

// Only this failure has the page read again with `document`; another error reaches the taker as
// the page's result.
bool short_of_memory(const PageTextReading& text) {
  return !text && failed_for_memory(text.error());
}

void read_text(const PdfDocument& document, std::size_t page, std::vector<PageChar>&,
               PageTextReading& into) {
  into = read_page_text(document, page);
}

}  // namespace

void read_page_texts(const PdfEngine& engine, std::string_view bytes, const PdfDocument& document,
                     std::size_t count, const PageTextTaker& take) {
  PagesInOrder<PageTextReading> texts(engine, bytes, document, count,
                                      ahead_workers(count, most_readers), read_text,
                                      short_of_memory);
  PageTextReading text;
  for (std::size_t page = 0; page < count; ++page) {
    texts.read(page, text);
    if (!take(page, text)) return;
  }
}

}  // namespace zephane::pdf
