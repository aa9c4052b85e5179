#include <algorithm>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "export/found_kinds.h"
#include "export/match_text.h"
#include "export/raw_content.h"
#include "export/side_work.h"
#include "export/untreated_glyphs.h"
#include "pdf/reading/page_reading.h"
#include "pdf/reading/pages_in_order.h"
#include "zephane/export/verification.h"
#include "zephane/pdf/page_ocr.h"
#include "zephane/pdf/second_reading.h"
#include "zephane/pdf/step_error.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/unicode.h"

namespace zephane::exporting {

namespace {

// Shorter values are searched in the pages only: in the raw bytes of a file they would
// turn up by chance.
constexpr std::size_t min_raw_value_chars = 4;

// The search of a page's texts costs little beside their reading: as many readers as an
// analysis takes.
constexpr std::size_t most_readers = 4;

std::string page_number(std::size_t index) { return std::to_string(index + 1); }

std::string quoted(const std::string& written) { return "« " + written + " »"; }

// A page of the copy: its text, and for an edited page its second reading.
struct CopyPage {
  Result<pdf::PageTextRead> text = pdf::PageTextRead{};
  std::optional<Result<pdf::SecondReading>> again;
};

bool short_of_memory(const CopyPage& page) {
  return (!page.text && pdf::failed_for_memory(page.text.error())) ||
         (page.again && !*page.again && pdf::failed_for_memory(page.again->error()));
}

// What the pages' texts hold: for each value, the pages (indexes from 0) whose texts hold
// it; the pages whose content could not be read whole, in which a value may remain
// unseen; the second reading's values still shown, and the edited pages it could not read.
struct PagesRead {
  std::vector<std::vector<std::size_t>> holding;
  std::vector<std::size_t> incomplete;
  std::vector<UntreatedValue> untreated;
  std::vector<std::size_t> unread_again;
};

// The values that page `page` holds in either reading, each once.
void note_values(std::size_t page, const CopyPage& read, const WholeWordSearch& search,
                 PagesRead& pages) {
  std::vector<std::size_t> found = search.found_in(normalize_for_match(read.text->text));
  if (read.again && *read.again) {
    for (const std::size_t i : search.found_in(normalize_for_match((*read.again)->text))) {
      if (std::ranges::find(found, i) == found.end()) found.push_back(i);
    }
  }
  for (const std::size_t i : found) pages.holding[i].push_back(page);
}

// The pages read to the page count: a page whose text cannot be read fails the
// verification rather than ending it.
Result<PagesRead> read_pages(const pdf::PdfEngine& engine, std::string_view bytes,
                             const pdf::PdfDocument& document, const WholeWordSearch& search,
                             std::size_t value_count, const SourceReadAgain& again) {
  const Result<std::size_t> count = document.page_count();
  if (!count) return fail(pdf::engine_step_error(pdf::step::page, count.error()));
  const auto edited = [&](std::size_t page) {
    return page < again.edited.size() && again.edited[page];
  };
  const pdf::PageRead<CopyPage> read = [&](const pdf::PdfDocument& from, std::size_t page,
                                           std::vector<pdf::PageChar>&, CopyPage& into) {
    into.again.reset();
    if (!edited(page)) {
      into.text = pdf::read_page_text(from, page);
      return;
    }
    // Both readings in one pass of the page's content; where it fails, the text layer is
    // read alone, so that only its own failure fails the verification.
    Result<pdf::PageReadTwice> both = pdf::read_page_twice(from, page);
    if (both) {
      into.text = std::move(both->text);
      into.again = std::move(both->again);
      return;
    }
    into.text = pdf::read_page_text(from, page);
    if (into.text) into.again = Result<pdf::SecondReading>(fail(std::move(both).error()));
  };
  pdf::PagesInOrder<CopyPage> copy(engine, bytes, document, *count,
                                   pdf::ahead_workers(*count, most_readers), read, short_of_memory);
  PagesRead pages{std::vector<std::vector<std::size_t>>(value_count), {}, {}, {}};
  std::span<const pdf::SecondFinding> candidates = again.candidates;
  CopyPage page_read;
  for (std::size_t page = 0; page < *count; ++page) {
    copy.read(page, page_read);
    if (!page_read.text) {
      return fail(pdf::engine_step_error(pdf::step::text, page, page_read.text.error()));
    }
    if (page_read.text->damage.incomplete_content) pages.incomplete.push_back(page);
    note_values(page, page_read, search, pages);

    std::size_t on_page = 0;
    while (on_page < candidates.size() && candidates[on_page].page == page) ++on_page;
    // The copy's glyphs are placed in order only where a candidate needs them.
    std::optional<DrawnGlyphs> drawn;
    if (page_read.again) {
      if (!*page_read.again) {
        pages.unread_again.push_back(page);
      } else if (on_page > 0) {
        drawn.emplace(**page_read.again);
      }
    }
    // An unedited page shows what the source's shows; an edited one that could not be read
    // again keeps every candidate.
    for (const pdf::SecondFinding& candidate : candidates.first(on_page)) {
      std::optional<UntreatedValue> left =
          drawn ? untreated_in(candidate, *drawn) : untreated_whole(candidate);
      if (left) pages.untreated.push_back(std::move(*left));
    }
    candidates = candidates.subspan(on_page);
  }
  return pages;
}

// For each value, whether it is in the raw content; values too short are not searched.
std::vector<bool> found_in_raw_content(std::string_view bytes, std::span<const CheckedValue> values,
                                       const WholeWordSearch& search) {
  std::vector<bool> found(values.size(), false);
  std::vector<bool> long_enough(values.size(), false);
  std::size_t pending = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    long_enough[i] = text::count_chars(values[i].value) >= min_raw_value_chars;
    if (long_enough[i]) ++pending;
  }
  // Piece by piece, so the memory held is one stream's, not the whole file's inflated. The
  // pages' search serves: each value is found at its places whatever the others.
  detail::for_each_raw_piece(bytes, {}, [&](std::string_view piece) {
    if (pending == 0) return;
    for (const std::size_t i : search.found_in(normalize_for_match(piece))) {
      if (!long_enough[i] || found[i]) continue;
      found[i] = true;
      --pending;
    }
  });
  return found;
}

// The problems of a fresh OCR of each listed page, page by page. The pages are read
// together up to the first that cannot be loaded, which fails the verification unless the
// reading of a page before it fails first.
Result<std::vector<std::string>> ocr_problems(pdf::PdfEngine& engine, std::string_view bytes,
                                              const pdf::PdfDocument& document,
                                              std::span<const CheckedValue> values,
                                              const WholeWordSearch& search,
                                              std::span<const std::uint16_t> ocr_pages,
                                              FoundKinds& kinds) {
  std::vector<std::uint16_t> readable;
  std::optional<std::string> unloadable;
  for (const std::uint16_t page : ocr_pages) {
    const Result<pdf::PdfPageInfo> info = document.page_info(page);
    if (!info) {
      unloadable = pdf::engine_step_error(pdf::step::page, page, info.error());
      break;
    }
    readable.push_back(page);
  }
  // The produced bytes have their own hash: the analysis' OCR of the source is not reused.
  Result<std::vector<std::vector<pdf::PageChar>>> read =
      pdf::ocr_pages(engine, pdf::document_hash(bytes), document, readable);
  if (!read) return fail(std::move(read).error());
  if (unloadable) return fail(std::move(*unloadable));
  std::vector<std::string> problems;
  for (std::size_t k = 0; k < readable.size(); ++k) {
    const std::string text = normalize_for_match(pdf::page_text_with_offsets((*read)[k]).text);
    for (const std::size_t i : search.found_in(text)) {
      problems.push_back(quoted(values[i].written) + " est encore lisible (OCR) sur la page " +
                         page_number(readable[k]) + ".");
      kinds.add(values[i].category);
    }
  }
  return problems;
}

std::vector<std::string> searched_values(std::span<const CheckedValue> values) {
  std::vector<std::string> searched;
  searched.reserve(values.size());
  for (const CheckedValue& value : values) searched.push_back(value.value);
  return searched;
}

}  // namespace

Result<Verification> verify_pdf_output(pdf::PdfEngine& engine, std::string_view bytes,
                                       std::span<const CheckedValue> values,
                                       std::span<const std::uint16_t> ocr_pages,
                                       const SourceReadAgain& again) {
  const Result<pdf::PdfDocument> document = pdf::open_pdf_bytes(engine, bytes);
  if (!document) return fail(document.error());
  const std::vector<std::string> searched = searched_values(values);
  const WholeWordSearch search(searched);
  // The raw content is searched while the pages' texts are read: both go through the whole
  // file, and neither needs the other.
  std::future<std::vector<bool>> raw_search =
      detail::side_work([&] { return found_in_raw_content(bytes, values, search); });
  Result<PagesRead> pages = read_pages(engine, bytes, *document, search, values.size(), again);
  if (!pages) return fail(pages.error());
  const std::vector<bool> in_raw = raw_search.get();

  Verification verification;
  verification.checked_values = values.size();
  FoundKinds kinds;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const CheckedValue& value = values[i];
    for (const std::size_t page : pages->holding[i]) {
      verification.problems.push_back(quoted(value.written) +
                                      " est encore lisible dans le texte de la page " +
                                      page_number(page) + ".");
      kinds.add(value.category);
    }
    if (in_raw[i]) {
      verification.problems.push_back(quoted(value.written) +
                                      " apparaît encore dans le contenu brut du fichier.");
      kinds.add(value.category);
    }
  }
  for (const std::size_t page : pages->incomplete) {
    verification.problems.push_back("Le texte de la page " + page_number(page) +
                                    " n'a pas pu être lu en entier : son contenu est endommagé.");
  }
  if (!ocr_pages.empty()) {
    Result<std::vector<std::string>> read =
        ocr_problems(engine, bytes, *document, values, search, ocr_pages, kinds);
    if (!read) return fail(std::move(read).error());
    for (std::string& problem : *read) verification.problems.push_back(std::move(problem));
  }
  for (UntreatedValue& untreated : pages->untreated) {
    verification.problems.push_back(untreated_problem(untreated));
    kinds.add(untreated.category);
    verification.untreated.push_back(std::move(untreated));
  }
  for (const auto& [page, cause] : again.unread) {
    verification.problems.push_back(unread_again_problem(page, cause));
  }
  for (const std::size_t page : pages->unread_again) {
    verification.problems.push_back(unread_again_problem(static_cast<std::uint16_t>(page), {}));
  }
  verification.categories = kinds.in_order();
  verification.ok = verification.problems.empty();
  return verification;
}

}  // namespace zephane::exporting
