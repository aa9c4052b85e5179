/*
 * Gives the characters of PDF pages, taken from the page's own text when some of it is visible or
 * the page draws nothing, and from a recognised picture of the page otherwise. Pages to recognise
 * are looked up in the engine's cache first; each remaining one is measured, rendered and
 * prepared, then its lines are ordered, split into characters, read by region and stored. The two
 * callbacks that do this share slots by index, so a page's preparation must be finished before its
 * lines are taken. Word boxes are built from whichever characters come out, so callers need not
 * know their source.
 */
#include "zephane/pdf/page_ocr.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "pdf/ocr/ocr_layout.h"
#include "pdf/ocr/ocr_recognition.h"
#include "pdf/ocr/ocr_regions.h"
#include "pdf/ocr/page_skew.h"
#include "pdf/ocr/picture_preparation.h"
#include "pdf/ocr/recognition_pool.h"
#include "pdf/reading/line_frame.h"
#include "zephane/pdf/step_error.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

namespace {

constexpr std::string_view render_step = "Rendu OCR";

// A page to read by OCR: its size in points and in the pixels it is rendered at.
struct OcrPage {
  PdfPageInfo info;
  RenderSize size;
};

Result<OcrPage> ocr_page_size(const PdfDocument& document, std::uint16_t page) {
  const Result<PdfPageInfo> info = document.page_info(page);
  if (!info) return fail(engine_step_error(render_step, page, info.error()));
  const std::optional<RenderSize> size = ocr_render_size(info->width, info->height);
  if (!size) return fail(engine_step_error(render_step, page, "la page n'a pas de surface"));
  // Checked before rendering, so a very tall page never costs its bitmap.
  const auto limit = static_cast<float>(ocr_max_image_dimension);
  // The limit bites on height: a page of 100 × 1000 points would be 347 pixels wide, is widened to
  // 1200, and so asks for 12000 pixels of height, over the 10000 allowed.
  if (size->width > limit || size->height > limit) {
    return fail(ocr_image_too_large_message(static_cast<std::uint64_t>(size->width),
                                            static_cast<std::uint64_t>(size->height)));
  }
  return OcrPage{*info, *size};
}

Result<image::RgbImage> ocr_render(const PdfDocument& document, std::uint16_t page,
                                   const OcrPage& ocr) {
  // The casts drop the fraction of a pixel; the size limit checked in ocr_page_size keeps both
  // values in range for them.
  const Result<image::RgbaImage> render =
      document.render(page, static_cast<std::uint32_t>(ocr.size.width),
                      static_cast<std::uint32_t>(ocr.size.height));
  if (!render) return fail(engine_step_error(render_step, page, render.error()));
  // The render is drawn over white, so its alpha carries nothing.
  return image::without_alpha(*render);
}

// Only compared with zero, to tell a blank page from one whose content is not text. Widening the
// first count makes the whole sum a std::size_t.
std::size_t drawn_objects(const PdfPageInfo& info) {
  return std::size_t{info.text_objects} + info.path_objects + info.image_objects +
         info.shading_objects + info.form_objects;
}

// The word boxes of the characters, in PDF points with the origin at the bottom left.
std::vector<document::Box> words_of(const std::vector<PageChar>& chars) {
  std::vector<document::Box> words;
  // The open word, as the frame of its line sees it.
  std::optional<std::pair<LineFrame, document::Box>> open;
  const auto close = [&] {
    if (open) words.push_back(open->first.out_of(open->second));
    open.reset();
  };
  for (const PageChar& c : chars) {
    if (!is_visible(c) || !c.box) {
      close();
      continue;
    }
    // Comparisons are made in the frame of the open word's line, so the same tests serve turned
    // text; a character running another way starts a new word.
    if (open && open->first.runs_along(c.angle)) {
      const auto [left, bottom, right, top] = open->first.into(*c.box);
      document::Box& w = open->second;
      const float word_height = w[3] - w[1];
      const float char_height = top - bottom;
      // The tolerances scale with the taller of word and character, at least 1. For a word 10 high
      // ending at 100 and a character 12 high, the centres must lie less than 6 apart and the
      // character must start before 104.2. A height that is not a number makes the comparison
      // false, so that character starts its own word.
      const float m = std::max(
          std::isnan(char_height) ? word_height : std::max(word_height, char_height), 1.0f);
      const bool joins = m * 0.5f > std::fabs((top + bottom) / 2 - (w[1] + w[3]) / 2) &&
                         left >= w[0] - 1 && left - w[2] < m * 0.35f;
      if (joins) {
        // std::fmax passes over a right edge that is not a number, so it cannot spoil the word's
        // box.
        w = {std::fmin(w[0], left), std::fmin(w[1], bottom), std::fmax(w[2], right),
             std::fmax(w[3], top)};
        continue;
      }
    }
    close();
    const LineFrame frame(c.angle);
    open.emplace(frame, frame.into(*c.box));
  }
  // The last word has no character after it to close it.
  close();
  return words;
}

}  // namespace

// The result has one entry per requested page, in the order of `pages`. One failing page fails the
// whole call, though pages taken before it have already been stored in the cache.
Result<std::vector<std::vector<PageChar>>> ocr_pages(PdfEngine& engine, std::uint64_t document_hash,
                                                     const PdfDocument& document,
                                                     std::span<const std::uint16_t> pages) {
  OcrCache& cache = engine.ocr_cache();
  std::vector<std::vector<PageChar>> read(pages.size());
  std::vector<std::size_t> unread;  // positions in `pages`
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (std::optional<std::vector<PageChar>> kept = cache.lookup(document_hash, pages[i])) {
      read[i] = std::move(*kept);
    } else {
      unread.push_back(i);
    }
  }
  // Indexed by position in `unread`: with pages 4, 7, 9 and 7 already cached, `unread` is {0, 2},
  // so k = 1 means page 9 and its result goes to read[2]. Sized beforehand, so that filling one
  // slot never moves another.
  std::vector<OcrPage> sizes(unread.size());
  std::vector<PreparedPicture> prepared(unread.size());
  std::optional<std::string> failure;
  const auto make = [&](std::size_t k) -> Result<image::RgbImage> {
    const std::uint16_t page = pages[unread[k]];
    Result<OcrPage> ocr = ocr_page_size(document, page);
    if (!ocr) return fail(std::move(ocr).error());
    sizes[k] = *ocr;
    Result<image::RgbImage> picture = ocr_render(document, page, *ocr);
    if (picture) prepared[k] = prepare_for_recognition(*picture, ocr->info.width, ocr->info.height);
    return picture;
  };
  const auto take = [&](std::size_t k, Result<std::vector<ScannedLine>> lines) {
    if (!lines) {
      failure = std::move(lines).error();
      return false;
    }
    const PdfPageInfo& info = sizes[k].info;
    Result<std::vector<PageChar>> chars = read_in_regions(
        engine, ocr_characters(in_reading_order(std::move(*lines)), info.width, info.height),
        prepared[k].rules);
    if (!chars) {
      failure = engine_step_error(render_step, pages[unread[k]], chars.error());
      return false;
    }
    // Done after read_in_regions, which relies on level baselines and upright rules, and before
    // storing, so that cached characters already lie where the page shows them.
    if (prepared[k].skew != 0) turn_back(*chars, prepared[k].skew, info.width, info.height);
    read[unread[k]] = std::move(*chars);
    cache.store(document_hash, pages[unread[k]], read[unread[k]]);
    return true;
  };
  recognise_in_order(unread.size(), recognition_threads(unread.size()), make, take);
  if (failure) return fail(std::move(*failure));
  return read;
}

Result<std::vector<PageChar>> ocr_page(PdfEngine& engine, std::uint64_t document_hash,
                                       const PdfDocument& document, std::uint16_t page) {
  Result<std::vector<std::vector<PageChar>>> read =
      ocr_pages(engine, document_hash, document, std::span(&page, 1));
  if (!read) return fail(std::move(read).error());
  return std::move(read->front());
}

// True means the text layer stands: it has a visible character, or the page draws nothing and OCR
// would find nothing. False sends the page to OCR. `chars` and `damage` are filled in both cases.
Result<bool> kept_text_layer(const PdfDocument& document, std::uint16_t page,
                             std::vector<PageChar>& chars, PageDamage& damage) {
  const Result<PageDamage> read = page_chars(document, page, chars);
  if (!read) return fail(engine_step_error("Lecture du texte", page, read.error()));
  damage = *read;
  if (std::any_of(chars.begin(), chars.end(), is_visible)) return true;
  // A page whose objects cannot be counted is read by OCR, as one that draws something.
  const Result<PdfPageInfo> info = document.page_info(page);
  return info && drawn_objects(*info) == 0;
}

Result<PageLayer> page_text_layer(PdfEngine& engine, std::uint64_t document_hash,
                                  const PdfDocument& document, std::uint16_t page) {
  std::vector<PageChar> chars;
  PageDamage damage;
  Result<bool> kept = kept_text_layer(document, page, chars, damage);
  if (!kept) return fail(std::move(kept).error());
  if (*kept) return PageLayer{std::move(chars), false};
  Result<std::vector<PageChar>> read = ocr_page(engine, document_hash, document, page);
  if (!read) return fail(std::move(read).error());
  return PageLayer{std::move(*read), true};
}

Result<std::vector<document::Rect>> word_boxes(PdfEngine& engine, std::string_view bytes,
                                               std::uint16_t page) {
  const Result<PdfDocument> document = open_pdf_bytes(engine, bytes);
  if (!document) return fail(document.error());
  const Result<std::size_t> count = document->page_count();
  if (!count) return fail("Page introuvable : " + count.error());
  if (page >= *count) return fail("Page introuvable : la page n'existe pas");
  const Result<PdfPageInfo> info = document->page_info(page);
  if (!info) return fail("Page introuvable : " + info.error());

  // The hash of the bytes is the cache key, so opening the same bytes again finds pages already
  // recognised.
  Result<PageLayer> layer = page_text_layer(engine, document_hash(bytes), *document, page);
  if (!layer) return fail(std::move(layer).error());
  std::vector<document::Rect> rects;
  for (const auto& [left, bottom, right, top] : words_of(layer->chars)) {
    // Turns the vertical axis downwards: on a page 842 high, a word from 730 to 742 gets y = 100
    // and height 12.
    rects.push_back({left, info->height - top, right - left, top - bottom});
  }
  return rects;
}

}  // namespace zephane::pdf
