#pragma once

// A picture input comes back as a picture: the masked one-page PDF rendered again.

#include <string>
#include <string_view>

#include "zephane/intake/intake.h"
#include "zephane/pdf/engine.h"
#include "zephane/result.h"

namespace zephane::exporting::detail {

// The first page of `pdf` rendered at exactly the picture's pixel size over white, as
// JPEG (quality 92, no chroma subsampling) when `out_ext` is "jpg" or "jpeg", else PNG.
// Errors: open_pdf_bytes', "Page introuvable : …", "Rendu : …", "Encodage PNG : …",
// "Encodage JPEG : …". The caller holds the engine.
Result<std::string> picture_from_pdf(pdf::PdfEngine& engine, std::string_view pdf,
                                     const document::ImageInput& picture, std::string_view out_ext);

}  // namespace zephane::exporting::detail
