/*
 * Decodes a picture, works out its page from its pixel size and has the engine place it in a
 * one-picture PDF. The result carries the PDF bytes with the picture's extension and pixel
 * dimensions; a failed decoding or creation returns an error instead.
 */
#include "zephane/pdf/image_to_pdf.h"

#include "pdf/reading/image_page_size.h"
#include "zephane/image/image_codec.h"

namespace zephane::pdf {

Result<document::OpenedInput> image_to_pdf(PdfEngine& engine, std::string_view bytes,
                                           std::string_view extension) {
  Result<image::RgbImage> picture = image::decode_image(bytes);
  if (!picture) return fail(std::move(picture).error());
  const ImagePageSize size = image_page_size(picture->width, picture->height);
  Result<std::string> pdf = engine.image_document(*picture, {size.page_width, size.page_height},
                                                  {size.picture_width, size.picture_height});
  if (!pdf) return fail("Création du PDF : " + pdf.error());

  // The match is exact: "jpeg" stays, while "webp" or "JPG" gives "png".
  const bool keeps_extension = extension == "jpg" || extension == "jpeg" || extension == "png";
  return document::OpenedInput{std::move(*pdf), keeps_extension ? std::string(extension) : "png",
                               document::ImageInput{picture->width, picture->height}, false};
}

}  // namespace zephane::pdf
