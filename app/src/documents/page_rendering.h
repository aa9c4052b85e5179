#pragma once

// The picture of one page of an open PDF or picture document, as the interface shows it:
// a PNG at the width it asks for, answered as a data URL.

#include <cstdint>
#include <string>
#include <string_view>

#include "state/loaded_document.h"
#include "zephane/guarded.h"
#include "zephane/pdf/engine.h"
#include "zephane/pdf/engine_loader.h"
#include "zephane/result.h"

namespace zephane::app {

inline constexpr std::uint32_t narrowest_render = 200;
inline constexpr std::uint32_t widest_render = 2400;

// The asked width clamped to narrowest_render..widest_render. Pure.
std::uint32_t render_width(std::uint32_t asked);

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The page's size in points scaled in single precision to `width` pixels wide, each side
// rounded half away from zero; a side past the signed 32-bit range is 2147483647, one
// that is not a number is 0 (the engine then refuses to render). Pure.
PixelSize bitmap_size(float page_width, float page_height, std::uint32_t width);

// The page (from 0) of the PDF bytes drawn `width` pixels wide over opaque white,
// annotations and form fields included, as an RGBA PNG. Errors: open_pdf_bytes'
// unchanged, "Page introuvable : …", "Rendu : …", "Encodage PNG : …". The caller holds
// the engine.
Result<std::string> page_png(pdf::PdfEngine& engine, std::string_view pdf_bytes, std::uint16_t page,
                             std::uint32_t width);

// The JSON string "data:image/png;base64,…" of the page of open document `doc`, at the
// clamped width. The documents lock is held throughout, the engine lock inside it for the
// drawing; the active document does not change. Errors, in this order:
// closed_document_message, the engine's, those of page_png. Any thread.
Result<std::string> render_page(Guarded<DocumentSet>& documents, pdf::EngineSlot& engine,
                                std::uint32_t doc, std::uint16_t page, std::uint32_t asked_width);

}  // namespace zephane::app
