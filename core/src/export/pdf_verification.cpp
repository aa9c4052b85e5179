#include <future>
#include <optional>
#include <string>
#include <vector>

#include "export/match_text.h"
#include "export/raw_content.h"
#include "export/side_work.h"
#include "zephane/export/verification.h"
#include "zephane/pdf/page_ocr.h"
#include "zephane/pdf/step_error.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/unicode.h"

namespace zephane::exporting {

namespace {

// Shorter values are searched in the pages only: in the raw bytes of a file they would
// turn up by chance.
constexpr std::size_t min_raw_value_chars = 4;

std::string page_number(std::size_t index) { return std::to_string(index + 1); }

// What the pages' texts hold: for each value, the pages (indexes from 0) whose text holds
// it, and the pages whose content could not be read whole, in which a value may remain
// unseen.
struct PagesRead {
  std::vector<std::vector<std::size_t>> holding;
  std::vector<std::size_t> incomplete;
};

// The pages read to the page count: a page whose text cannot be read fails the
// verification rather than ending it.
Result<PagesRead> read_pages(const pdf::PdfEngine& engine, std::string_view bytes,
                             const pdf::PdfDocument& document, const WholeWordSearch& search,
                             std::size_t value_count) {
  const Result<std::size_t> count = document.page_count();
  if (!count) return fail(pdf::engine_step_error(pdf::step::page, count.error()));
  PagesRead pages{std::vector<std::vector<std::size_t>>(value_count), {}};
  std::optional<std::string> unreadable;
  pdf::read_page_texts(
      engine, bytes, document, *count,
      [&](std::size_t page, const Result<pdf::PageTextRead>& text) {
        if (!text) {
          unreadable = pdf::engine_step_error(pdf::step::text, page, text.error());
          return false;
        }
        if (text->damage.incomplete_content) pages.incomplete.push_back(page);
        for (const std::size_t i : search.found_in(normalize_for_match(text->text))) {
          pages.holding[i].push_back(page);
        }
        return true;
      });
  if (unreadable) return fail(std::move(*unreadable));
  return pages;
}

// For each value, whether it is in the raw content; values too short are not searched.
std::vector<bool> found_in_raw_content(std::string_view bytes, std::span<const std::string> values,
                                       const WholeWordSearch& search) {
  std::vector<bool> found(values.size(), false);
  std::vector<bool> long_enough(values.size(), false);
  std::size_t pending = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    long_enough[i] = text::count_chars(values[i]) >= min_raw_value_chars;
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
                                              std::span<const std::string> values,
                                              const WholeWordSearch& search,
                                              std::span<const std::uint16_t> ocr_pages) {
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
      problems.push_back("« " + values[i] + " » est encore lisible (OCR) sur la page " +
                         page_number(readable[k]) + ".");
    }
  }
  return problems;
}

}  // namespace

Result<Verification> verify_pdf_output(pdf::PdfEngine& engine, std::string_view bytes,
                                       std::span<const std::string> values,
                                       std::span<const std::uint16_t> ocr_pages) {
  const Result<pdf::PdfDocument> document = pdf::open_pdf_bytes(engine, bytes);
  if (!document) return fail(document.error());
  const WholeWordSearch search(values);
  // The raw content is searched while the pages' texts are read: both go through the whole
  // file, and neither needs the other.
  std::future<std::vector<bool>> raw_search =
      detail::side_work([&] { return found_in_raw_content(bytes, values, search); });
  const Result<PagesRead> pages = read_pages(engine, bytes, *document, search, values.size());
  if (!pages) return fail(pages.error());
  const std::vector<bool> in_raw = raw_search.get();

  Verification verification;
  verification.checked_values = values.size();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string& value = values[i];
    for (const std::size_t page : pages->holding[i]) {
      verification.problems.push_back("« " + value +
                                      " » est encore lisible dans le texte de la page " +
                                      page_number(page) + ".");
    }
    if (in_raw[i]) {
      verification.problems.push_back("« " + value +
                                      " » apparaît encore dans le contenu brut du fichier.");
    }
  }
  for (const std::size_t page : pages->incomplete) {
    verification.problems.push_back("Le texte de la page " + page_number(page) +
                                    " n'a pas pu être lu en entier : son contenu est endommagé.");
  }
  if (!ocr_pages.empty()) {
    Result<std::vector<std::string>> read =
        ocr_problems(engine, bytes, *document, values, search, ocr_pages);
    if (!read) return fail(std::move(read).error());
    for (std::string& problem : *read) verification.problems.push_back(std::move(problem));
  }
  verification.ok = verification.problems.empty();
  return verification;
}

}  // namespace zephane::exporting
