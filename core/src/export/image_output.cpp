#include "export/image_output.h"

#include "zephane/pdf/image_codec.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::exporting::detail {

Result<std::string> picture_from_pdf(pdf::PdfEngine& engine, std::string_view pdf,
                                     const pdf::ImageInput& picture, std::string_view out_ext) {
  const Result<pdf::PdfDocument> document = pdf::open_pdf_bytes(engine, pdf);
  if (!document) return fail(document.error());
  if (const Result<pdf::PdfPageInfo> page = document->page_info(0); !page) {
    return fail("Page introuvable : " + page.error());
  }
  // The source's own size in both directions, so the picture comes back exactly as large.
  const Result<pdf::RgbaImage> render =
      document->render(0, picture.pixel_width, picture.pixel_height);
  if (!render) return fail("Rendu : " + render.error());
  const pdf::RgbImage pixels = pdf::without_alpha(*render);
  if (out_ext == "jpg" || out_ext == "jpeg") return pdf::encode_jpeg(pixels);
  return pdf::encode_png(pixels);
}

}  // namespace zephane::exporting::detail
