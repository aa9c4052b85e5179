#include "zephane/pdf/frame_selection.h"

#include "pdf/selection/frame_detections.h"
#include "zephane/pdf/page_ocr.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

Result<MarkedPage> marked_page(PdfEngine& engine, std::string_view bytes, std::uint16_t page) {
  const Result<PdfDocument> document = open_pdf_bytes(engine, bytes);
  if (!document) return fail(document.error());
  const Result<std::size_t> count = document->page_count();
  if (!count) return fail("Page introuvable : " + count.error());
  if (page >= *count) return fail("Page introuvable : la page n'existe pas");
  const Result<PdfPageInfo> info = document->page_info(page);
  if (!info) return fail("Page introuvable : " + info.error());

  // On a page the analysis read by OCR, the engine's cache gives the same characters
  // again without reading the page a second time.
  Result<PageLayer> layer = page_text_layer(engine, document_hash(bytes), *document, page);
  if (!layer) return fail(std::move(layer).error());
  return MarkedPage{std::move(layer->chars), layer->ocr, info->height};
}

Result<std::vector<document::Detection>> selection_detections(PdfEngine& engine,
                                                              std::string_view bytes,
                                                              const FrameRequest& request) {
  const Result<MarkedPage> page = marked_page(engine, bytes, request.page);
  if (!page) return fail(page.error());
  return frame_selections(page->chars, page->ocr, page->height, request);
}

}  // namespace zephane::pdf
