#pragma once

// A picture opened as a document: a one-page PDF that shows it.

#include <string_view>

#include "zephane/document/opened_input.h"
#include "zephane/pdf/engine.h"
#include "zephane/result.h"

namespace zephane::pdf {

// The opened input of a picture file (`extension` lower case: png, jpg, jpeg, tif, tiff,
// webp or bmp; the format itself comes from the content). The page takes the standard
// paper size the picture matches, and the picture is drawn at 150 pixels per inch from
// its bottom-left corner. Produced files are JPEG for jpg and jpeg, PNG otherwise.
// Errors: the decoder's messages ("Image illisible ou format non pris en charge : …",
// "Image illisible : …"), or "Création du PDF : " and the engine's cause. The caller
// holds the engine.
Result<document::OpenedInput> image_to_pdf(PdfEngine& engine, std::string_view bytes,
                                           std::string_view extension);

}  // namespace zephane::pdf
