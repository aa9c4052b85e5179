#pragma once

// The analysis of an opened input: PDFs and pictures page by page, with every detection
// placed on its characters and rectangles; Office and text documents by the Office
// analysis.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "zephane/detect/terms.h"
#include "zephane/pdf/analysis.h"
#include "zephane/pdf/engine.h"
#include "zephane/pdf/input_opener.h"
#include "zephane/result.h"

namespace zephane::pdf {

// The analysis of the input by its kind: a PDF as it is; a picture as its one-page PDF,
// with format "image" and warnings about the picture rather than pages; an Office or
// text document by the Office analysis, with the conversion note first for a converted
// workbook. Errors: those of open_pdf_bytes, of page_text_layer (OCR included) and of
// the Office analysis, unchanged; nothing of a failed analysis is kept. The caller holds
// the engine.
Result<Analysis> analyse_document(PdfEngine& engine, const OpenedInput& input,
                                  const detect::TermsList& terms);

// The analysis of a PDF's pages. A page that cannot be loaded ends the list of pages with
// a warning that names it. Errors as analyse_document.
Result<Analysis> analyse_pdf(PdfEngine& engine, std::string_view bytes,
                             const detect::TermsList& terms);

// The numbers in decimal joined by ", ". Pure.
std::string format_page_list(std::span<const std::uint64_t> pages);

}  // namespace zephane::pdf
