#pragma once

// The analysis of a PDF, or of the one-page PDF made from a picture, page by page, with
// every detection placed on its characters and rectangles.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "zephane/detect/terms.h"
#include "zephane/document/analysis.h"
#include "zephane/pdf/engine.h"
#include "zephane/result.h"

namespace zephane::pdf {

// The analysis of a PDF's pages. A page that cannot be loaded ends the list of pages with
// a warning that names it. Errors: those of open_pdf_bytes and of page_text_layer (OCR
// included), unchanged. The caller holds the engine.
Result<document::Analysis> analyse_pdf(PdfEngine& engine, std::string_view bytes,
                                       const detect::TermsList& terms);

// The analysis of the one-page PDF made from a picture: format "image", and warnings about
// the picture rather than pages. Errors as analyse_pdf.
Result<document::Analysis> analyse_picture(PdfEngine& engine, std::string_view bytes,
                                           const detect::TermsList& terms);

// The numbers in decimal joined by ", ". Pure.
std::string format_page_list(std::span<const std::uint64_t> pages);

}  // namespace zephane::pdf
