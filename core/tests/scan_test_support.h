#pragma once

// Scans made by the tests: pages of French text drawn by an independent renderer into
// picture files, and PDFs whose only content is such a picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "image_test_support.h"
#include "pdf_file.h"
#include "pdf_test_support.h"
#include "zephane/image/image_codec.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf::testing {

// Two lines of French on a page 400 × 120 points (Windows-1252 bytes, Helvetica 20).
inline std::string french_letter_pdf() {
  return text_pdf(
      400, 120,
      {{80, "Madame H\351l\350ne Gar\347on"}, {40, "r\351side \340 Besan\347on depuis 2019"}});
}

// The page rendered by poppler's pdftoppm at 150 pixels per inch (so that a picture
// opened as a document is again 0.48 point a pixel) as "png", "jpeg" or "tiff".
inline std::string rendered_picture(const std::string& pdf, const std::string& format) {
  return pdftoppm_rendered(pdf, 150, format);
}

inline image::RgbImage rendered_pixels(const std::string& pdf) {
  Result<image::RgbImage> picture = image::decode_image(rendered_picture(pdf, "png"));
  EXPECT_TRUE(picture) << picture.error();
  return picture.value_or(image::RgbImage{});
}

// A PDF of one page, width × height points as displayed, whose only content is the
// picture over the whole page, as a scanner writes it. With `rotated` the page is
// stored on its side with /Rotate 90 and the picture drawn turned, so that it shows
// upright.
inline std::string scanned_pdf(const image::RgbImage& picture, float width, float height,
                               bool rotated = false) {
  PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int page = file.reserve();
  const int image = file.add_stream(
      "/Type /XObject /Subtype /Image /Width " + std::to_string(picture.width) + " /Height " +
          std::to_string(picture.height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
      std::string(picture.pixels.begin(), picture.pixels.end()));
  const std::string w = std::to_string(width), h = std::to_string(height);
  const std::string placement =
      rotated ? "0 " + w + " -" + h + " 0 " + h + " 0 cm" : w + " 0 0 " + h + " 0 0 cm";
  const int contents = file.add_stream("", "q " + placement + " /Im0 Do Q");
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  file.set(page, "<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 " +
                     (rotated ? h + " " + w + "] /Rotate 90" : w + " " + h + "]") +
                     " /Resources << /XObject << /Im0 " + std::to_string(image) +
                     " 0 R >> >> /Contents " + std::to_string(contents) + " 0 R >>");
  return file.bytes(catalog);
}

// The first page of `pdf` drawn by pdftoppm at `dpi` pixels per inch; with `negative`, that
// picture inverted, as a page printed light on dark.
inline image::RgbImage scanned_picture(const std::string& pdf, int dpi, bool negative = false) {
  Result<image::RgbImage> picture = image::decode_image(pdftoppm_rendered(pdf, dpi, "png"));
  EXPECT_TRUE(picture) << picture.error();
  if (!picture) return {};
  if (negative) {
    for (std::uint8_t& sample : picture->pixels) sample = static_cast<std::uint8_t>(255 - sample);
  }
  return std::move(*picture);
}

// `picture` turned by `degrees` clockwise by ImageMagick, as a page laid askew on the
// scanner's glass, on a canvas grown to hold it and filled in white.
inline image::RgbImage turned_picture(const image::RgbImage& picture, float degrees) {
  const TempFolder folder;
  const Result<std::string> png = image::encode_png(picture);
  EXPECT_TRUE(png) << png.error();
  const std::filesystem::path in = folder.write("straight.png", png.value_or(""));
  const std::filesystem::path out = folder.path() / "turned.png";
  const std::string command = "convert '" + in.string() + "' -background white -rotate " +
                              std::to_string(degrees) + " '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Result<image::RgbImage> turned = image::decode_image(read_file(out));
  EXPECT_TRUE(turned) << turned.error();
  return turned.value_or(image::RgbImage{});
}

// `picture` alone over a page of the size of `pdf`'s first page, as a scanner writes it.
inline std::string scanned_page_of(const std::string& pdf, const image::RgbImage& picture) {
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), pdf);
  EXPECT_TRUE(document) << document.error();
  if (!document) return {};
  const Result<PdfPageInfo> info = document->page_info(0);
  EXPECT_TRUE(info) << info.error();
  if (!info) return {};
  return scanned_pdf(picture, info->width, info->height);
}

// A PDF of one page per picture, each page width × height points with the picture over it.
struct ScannedPage {
  image::RgbImage picture;
  float width = 0;
  float height = 0;
};

inline std::string scanned_pages_pdf(const std::vector<ScannedPage>& scans) {
  PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  std::string kids;
  for (const ScannedPage& scan : scans) {
    const int image = file.add_stream(
        "/Type /XObject /Subtype /Image /Width " + std::to_string(scan.picture.width) +
            " /Height " + std::to_string(scan.picture.height) +
            " /ColorSpace /DeviceRGB /BitsPerComponent 8",
        std::string(scan.picture.pixels.begin(), scan.picture.pixels.end()));
    const std::string w = std::to_string(scan.width), h = std::to_string(scan.height);
    const int contents = file.add_stream("", "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q");
    const int page =
        file.add("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 " + w +
                 " " + h + "] /Resources << /XObject << /Im0 " + std::to_string(image) +
                 " 0 R >> >> /Contents " + std::to_string(contents) + " 0 R >>");
    kids += std::to_string(page) + " 0 R ";
  }
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages,
           "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(scans.size()) + " >>");
  return file.bytes(catalog);
}

}  // namespace zephane::pdf::testing
