// A program whose OCR module is missing (or, built with ZEPHANE_BROKEN_OCR_MODULE, not a
// shared library): what needs no OCR works, what needs it fails with one French message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "pdf_test_support.h"
#include "scan_test_support.h"
#include "zephane/image/image_codec.h"
#include "zephane/intake/intake.h"

namespace zephane {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The ending "Détail : " is common to both builds. What follows it differs, so expect_module_cause
// looks for that part separately.
const std::string cause =
    "le module de lecture des images et des scans n'a pas pu être chargé\n\nDétail : ";

// The cause after a step's name and " : ", whichever way the module failed.
void expect_module_cause(const std::string& message, const std::string& step) {
  EXPECT_THAT(message, StartsWith(step + " : " + cause)) << message;
  // The macro is read as a value in a conditional, so both builds must define it, as 0 or 1. The
  // second text overlaps the end of cause, which pins its detail right after "Détail : ".
  EXPECT_THAT(message, HasSubstr(ZEPHANE_BROKEN_OCR_MODULE
                                     ? "ocr : Chargement du module OCR impossible : dlopen : "
                                     : "Détail : bibliothèque introuvable dans l'application"));
}

Result<document::Analysis> analysis_of(const std::string& bytes, const std::string& name) {
  pdf::testing::TempFolder folder;
  pdf::PdfEngine& engine = pdf::testing::shared_engine();
  // A file that cannot be opened comes back as the same kind of error as a failed analysis, so
  // callers check one Result for both steps.
  const Result<document::OpenedInput> input = intake::open_input(engine, folder.write(name, bytes));
  if (!input) return fail(input.error());
  return intake::analyse_document(engine, *input, {});
}

TEST(WithoutOcrModule, ATextPdfIsAnalysed) {
  const Result<document::Analysis> analysis = analysis_of(
      pdf::testing::one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (Jean Dupont) Tj ET"}),
      "texte.pdf");
  ASSERT_TRUE(analysis) << analysis.error();
  EXPECT_TRUE(analysis->ocr_pages.empty());
}

TEST(WithoutOcrModule, AScannedPageGivesTheOcrMessage) {
  // Three bytes per pixel: 60 * 20 * 3 = 3600 values of 128, an even grey without any lettering.
  const image::RgbImage grey{60, 20, std::vector<std::uint8_t>(60 * 20 * 3, 128)};
  const Result<document::Analysis> analysis =
      analysis_of(pdf::testing::scanned_pdf(grey, 300, 100), "scan.pdf");
  ASSERT_FALSE(analysis);
  expect_module_cause(analysis.error(), "OCR impossible");
}

TEST(WithoutOcrModule, PicturesAreNeitherDecodedNorEncoded) {
  const std::string png =
      pdf::testing::read_file(std::filesystem::path(ZEPHANE_FIXTURES) / "images" / "quadrants.png");
  const Result<image::RgbImage> decoded = image::decode_image(png);
  ASSERT_FALSE(decoded);
  expect_module_cause(decoded.error(), "Image illisible ou format non pris en charge");

  // One white pixel is a complete picture (1 * 1 * 3 = 3 bytes), so the refusals below do not come
  // from its size or its pixels.
  const image::RgbImage white{1, 1, {255, 255, 255}};
  const Result<std::string> encoded_png = image::encode_png(white);
  ASSERT_FALSE(encoded_png);
  expect_module_cause(encoded_png.error(), "Encodage PNG");
  const Result<std::string> encoded_jpeg = image::encode_jpeg(white);
  ASSERT_FALSE(encoded_jpeg);
  expect_module_cause(encoded_jpeg.error(), "Encodage JPEG");
}

TEST(WithoutOcrModule, AnUnknownPictureIsRefusedAsBefore) {
  // A GIF signature with no picture after it. The exact message ends in "format non reconnu" and
  // carries no module cause, so the format has to be judged before the module is needed.
  const Result<image::RgbImage> decoded = image::decode_image("GIF89a");
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), "Image illisible ou format non pris en charge : format non reconnu");
}

}  // namespace
}  // namespace zephane
