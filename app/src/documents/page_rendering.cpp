/*
 * Draws one page of an open document and wraps the PNG in a JSON string. The document is looked up
 * before the engine is taken, so a closed id does not wait for the engine. The clamped width then
 * sets the scale, and the height follows from the page's proportions.
 */
#include "documents/page_rendering.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/base64.h"
#include "state/guarded_slot.h"
#include "state/open_documents.h"
#include "zephane/image/image_codec.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::app {

namespace {

std::uint32_t pixel_side(float side) {
  // Tested first, because a NaN fails both comparisons below and its conversion to an integer is
  // undefined.
  if (std::isnan(side)) return 0;
  const float rounded = std::round(side);
  // As a float this literal is 2147483648, so whatever passes both tests fits the conversion.
  if (rounded >= 2147483647.0f) return 2147483647;
  if (rounded <= 0.0f) return 0;
  return static_cast<std::uint32_t>(rounded);
}

}  // namespace

std::uint32_t render_width(std::uint32_t asked) {
  return std::clamp(asked, narrowest_render, widest_render);
}

PixelSize bitmap_size(float page_width, float page_height, std::uint32_t width) {
  // A page of 600 by 800 points at 1200 pixels gets scale 2, so 1200 by 1600. A zero width gives
  // an infinite scale, and zero times infinity is NaN, so that side becomes 0.
  const float scale = static_cast<float>(width) / page_width;
  return {pixel_side(page_width * scale), pixel_side(page_height * scale)};
}

Result<std::string> page_png(pdf::PdfEngine& engine, std::string_view pdf_bytes, std::uint16_t page,
                             std::uint32_t width) {
  auto document = pdf::open_pdf_bytes(engine, pdf_bytes);
  if (!document) return fail(std::move(document.error()));
  auto count = document->page_count();
  if (!count) return fail("Page introuvable : " + count.error());
  if (page >= *count) {
    return fail("Page introuvable : le document compte " + std::to_string(*count) + " page(s)");
  }
  auto info = document->page_info(page);
  if (!info) return fail("Page introuvable : " + info.error());
  const PixelSize size = bitmap_size(info->width, info->height, width);
  auto picture = document->render(page, size.width, size.height);
  if (!picture) return fail("Rendu : " + picture.error());
  return image::encode_png(*picture);
}

Result<std::string> render_page(Guarded<DocumentSet>& documents, pdf::EngineSlot& engine,
                                std::uint32_t doc, std::uint16_t page, std::uint32_t asked_width) {
  return with_slot(documents, [&](DocumentSet& set) -> Result<std::string> {
    auto found = find_document(set, doc);
    if (!found) return fail(std::move(found.error()));
    // The engine is released when this lambda returns, before the base64 text is built.
    auto png = [&]() -> Result<std::string> {
      auto held = pdf::acquire_engine(engine);
      if (!held) return fail(std::move(held.error()));
      return page_png(**held, (*found)->input.bytes, page, render_width(asked_width));
    }();
    if (!png) return fail(std::move(png.error()));
    // Base64 has no character that JSON must escape.
    return "\"data:image/png;base64," + base64(*png) + "\"";
  });
}

}  // namespace zephane::app
