/*
 * Opens the masked PDF, renders its first page, drops the alpha and encodes the pixels. A failure
 * at one step ends the chain.
 */
#include "export/image_output.h"

#include "zephane/image/image_codec.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::exporting::detail {

Result<std::string> picture_from_pdf(pdf::PdfEngine& engine, std::string_view pdf,
                                     const document::ImageInput& picture,
                                     std::string_view out_ext) {
  const Result<pdf::PdfDocument> document = pdf::open_pdf_bytes(engine, pdf);
  if (!document) return fail(document.error());
  // Asked only so that a missing page gets its own error, apart from a failed rendering.
  if (const Result<pdf::PdfPageInfo> page = document->page_info(0); !page) {
    return fail("Page introuvable : " + page.error());
  }
  // The source's own size in both directions, so the picture comes back exactly as large.
  const Result<image::RgbaImage> render =
      document->render(0, picture.pixel_width, picture.pixel_height);
  if (!render) return fail("Rendu : " + render.error());
  const image::RgbImage pixels = image::without_alpha(*render);
  // The comparison is exact: "JPG" or ".jpg" would give a PNG.
  if (out_ext == "jpg" || out_ext == "jpeg") return image::encode_jpeg(pixels);
  return image::encode_png(pixels);
}

}  // namespace zephane::exporting::detail
