#pragma once

// The characters of a page: its text layer, or, for a page that draws something but has
// no visible character (a scan), the words that OCR reads on its render. OCR results are
// kept in the engine's cache per (document hash, page index) for the life of the program.
//
// Every function that takes the engine or a document must be called while the caller
// holds the engine (acquire_engine); the cache has its own lock.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "zephane/document/analysis.h"
#include "zephane/pdf/engine.h"
#include "zephane/pdf/page_char.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/result.h"

namespace zephane::pdf {

// The page (index from 0) of `document`, whose bytes hash to `document_hash`, read by
// OCR: recognised words as characters in PDF points on the displayed page, read as the
// text layer reads a page (each column and table cell whole, a cell before the next one of
// its row, the borders drawn on the page found in its picture), a generated " " between
// words and where a line wraps inside its region, "\r", "\n" between lines. From the cache when
// the page was read before; stored there after a successful reading (none included).
// Errors: "OCR impossible : image trop grande (…)" for a render past the recogniser's
// limit (checked before rendering), "Rendu OCR : …", and the recogniser's messages.
// Nothing is cached on failure.
Result<std::vector<PageChar>> ocr_page(PdfEngine& engine, std::uint64_t document_hash,
                                       const PdfDocument& document, std::uint16_t page);

// ocr_page of each of `pages`, in their order, the pages recognised side by side on worker
// threads (one engine each, up to the machine's cores and eight) while the calling thread
// renders them a few pages ahead. The error is that of the first page, in that order, whose
// reading fails; nothing is cached for it or for the pages after it.
Result<std::vector<std::vector<PageChar>>> ocr_pages(PdfEngine& engine, std::uint64_t document_hash,
                                                     const PdfDocument& document,
                                                     std::span<const std::uint16_t> pages);

struct PageLayer {
  std::vector<PageChar> chars;
  bool ocr = false;  // the characters were read by OCR
};

// Whether the page's text layer is kept: when one is visible, or when the page draws
// nothing; not when the page is to be read by OCR. `chars` gets the layer's characters
// either way (its memory serves again from page to page), `damage` what of the page could
// not be read whole. Errors: "Lecture du texte : " and the engine's cause.
Result<bool> kept_text_layer(const PdfDocument& document, std::uint16_t page,
                             std::vector<PageChar>& chars, PageDamage& damage);

// kept_text_layer's characters, otherwise ocr_page's. Errors: those of both.
Result<PageLayer> page_text_layer(PdfEngine& engine, std::uint64_t document_hash,
                                  const PdfDocument& document, std::uint16_t page);

// The words of a page as rectangles in points, origin at the page's top left, for
// selecting word by word; a page without text gives the words OCR reads. Errors: those
// of open_pdf_bytes, "Page introuvable : " and the engine's cause, those of
// page_text_layer.
Result<std::vector<document::Rect>> word_boxes(PdfEngine& engine, std::string_view bytes,
                                               std::uint16_t page);

// The share of a word's width given to a character when OCR places it: 0.35 for the
// narrow ones (i, l, punctuation), 0.6 for - / 1 f r t, 1.4 for M W m w @, 1.2 for other
// capitals, 1 for the rest. Pure.
float ocr_char_weight(char32_t c);

}  // namespace zephane::pdf
