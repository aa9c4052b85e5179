/*
 * Drives the PDF engine on small files built object by object: counting and geometry, drawing,
 * wrapping a picture in a page, removing glyphs, limits on time and memory, and saving. Most tests
 * use the shared engine; those that set limits load one of their own, because limits belong to the
 * engine and would reach other tests. Expected results come from outside the engine where
 * possible: qpdf checks one file and lays out saved ones to be searched, and pixel tests compare
 * with colours known beforehand. Page indexes count from 0, and pixel rows run from the top while
 * PDF coordinates rise from the bottom.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "hostile_pdfs.h"
#include "pdf_readers.h"
#include "pdf_test_support.h"
#include "zephane/image/pixels.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using testing::forms_drawing_each_other;
using testing::module_folder_beside_program;
using testing::one_page_pdf;
using testing::PageParts;
using testing::PdfFile;
using testing::qdf_of;
using testing::shared_engine;

// Throws instead of returning an error, so that a test can chain calls on the document; GoogleTest
// reports the exception as a failure of the test that raised it.
PdfDocument open(const std::string& pdf) {
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), pdf);
  if (!document) throw std::runtime_error(document.error());
  return std::move(*document);
}

TEST(PdfEngine, PageInfoCountsWhatTheContentDrawsDirectly) {
  PdfFile file;
  // The one sample is built with a length because the literal "\0" would be taken for an empty
  // string.
  const int image = file.add_stream(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8",
      std::string(1, '\0'));
  // The form draws a text object, a path and an image of its own. None of them may appear in the
  // counts below, where the form is a single object.
  const int form = file.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]",
                                   "BT ET 0 0 5 5 re f /Im Do");
  // The first text object shows a letter and the second is empty, yet both count. In the inline
  // image the space after \xff also ends the escape: in "\xffEI" the E would be read as a further
  // hexadecimal digit.
  const std::string pdf = one_page_pdf(
      file, {.content = "BT /F1 12 Tf 72 700 Td (a) Tj ET BT ET 0 0 10 10 re f 0 0 5 5 re W n "
                        "q 10 0 0 10 100 100 cm /Im Do Q /Fm Do "
                        "BI /W 1 /H 1 /BPC 8 /CS /G ID \xff EI",
             .page_entries = "/Annots [<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] >> "
                             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (nom) "
                             "/Rect [60 60 160 80] >>]",
             .resources = "/XObject << /Im " + std::to_string(image) + " 0 R /Fm " +
                          std::to_string(form) + " 0 R >>"});
  const Result<PdfPageInfo> info = open(pdf).page_info(0);
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->text_objects, 2u);
  EXPECT_EQ(info->path_objects, 1u) << "a clipping path paints nothing";
  EXPECT_EQ(info->image_objects, 2u) << "an image XObject and an inline image";
  EXPECT_EQ(info->form_objects, 1u);
  EXPECT_EQ(info->shading_objects, 0u);
  // The square and the form field stand in the same /Annots array but are counted apart, the field
  // as a widget.
  EXPECT_EQ(info->annotations, 1u);
  EXPECT_EQ(info->widgets, 1u);
}

TEST(PdfEngine, PageInfoWithImagesCountsTheImagesAlone) {
  struct Case {
    const char* what;
    std::string content;
    bool image_named;
    std::uint32_t images;
  };
  const Case cases[] = {
      {"text alone", "BT /F1 12 Tf 72 700 Td (a) Tj ET", false, 0},
      {"an image drawn", "q 10 0 0 10 100 100 cm /Im Do Q", true, 1},
      {"an image named, not drawn", "0 0 10 10 re f", true, 0},
      {"an inline image", "BI /W 1 /H 1 /BPC 8 /CS /G ID \xff EI", false, 1},
      {"an image drawn by a form only", "/Fm Do", false, 0},
      {"the bytes of an inline image's start in a text", "BT /F1 12 Tf 72 700 Td (BIC) Tj ET",
       false, 0},
  };
  for (const Case& c : cases) {
    PdfFile file;
    const int image = file.add_stream(
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8",
        std::string(1, '\0'));
    const int form = file.add_stream(
        "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject "
        "<< /Im " +
            std::to_string(image) + " 0 R >> >>",
        "/Im Do");
    // The image is named in the page's resources only where the case asks for it. The cases thus
    // separate a name from a drawing: "/Im" listed but not drawn counts 0, and an inline image
    // counts 1 with no name at all.
    const std::string named = c.image_named ? "/Im " + std::to_string(image) + " 0 R " : "";
    const std::string pdf = one_page_pdf(
        file, {.content = c.content,
               .resources = "/XObject << " + named + "/Fm " + std::to_string(form) + " 0 R >>"});
    const PdfDocument document = open(pdf);
    const Result<PdfPageInfo> all = document.page_info(0);
    const Result<PdfPageInfo> images = document.page_info_with_images(0);
    ASSERT_TRUE(all && images) << c.what;
    EXPECT_EQ(images->image_objects, c.images) << c.what;
    EXPECT_EQ(all->image_objects, c.images) << c.what;
    // This reading fills in the images and the geometry and leaves the other counts at zero, even
    // for a page that does hold text, paths or a form.
    EXPECT_EQ(images->text_objects + images->path_objects + images->form_objects, 0u) << c.what;
    EXPECT_EQ(images->width, all->width) << c.what;
    EXPECT_EQ(images->user_to_page, all->user_to_page) << c.what;
  }
}

TEST(PdfEngine, PageGeometryOnTheDisplayedPage) {
  struct Case {
    const char* rotate;
    int rotation;
    float width, height;
    std::array<float, 6> user_to_page;
  };
  // The media box is 612 × 792 with its corner at (100, 100). For /Rotate 90 the matrix gives x' =
  // y - 100 and y' = 712 - x, so that corner goes to (0, 612), the top left of the turned page.
  // Rotations are brought into 0 to 359: -90 becomes 270, and 540 becomes 180.
  const Case cases[] = {
      {"", 0, 612, 792, {1, 0, 0, 1, -100, -100}},
      {"/Rotate 90", 90, 792, 612, {0, -1, 1, 0, -100, 712}},
      {"/Rotate -90", 270, 792, 612, {0, 1, -1, 0, 892, -100}},
      {"/Rotate 540", 180, 612, 792, {-1, 0, 0, -1, 712, 892}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotate);
    const Result<PdfPageInfo> info =
        open(one_page_pdf({.media_box = "[100 100 712 892]", .page_entries = c.rotate}))
            .page_info(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rotation, c.rotation);
    EXPECT_FLOAT_EQ(info->width, c.width);
    EXPECT_FLOAT_EQ(info->height, c.height);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(info->user_to_page[i], c.user_to_page[i], 1e-4) << i;
  }
}

TEST(PdfEngine, RendersTheDisplayedPageAtTheExactPixelSize) {
  // The top half of the page in user space is the right half once turned.
  const PdfDocument document =
      open(one_page_pdf({.content = "0 0 0 rg 0 396 612 396 re f", .page_entries = "/Rotate 90"}));
  // The size asked for has not the proportions of the page, 792 × 612 once turned: the page is
  // stretched to fill it, and the halves meet at x = 61.5.
  const Result<image::RgbaImage> image = document.render(0, 123, 77);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 123u);
  EXPECT_EQ(image->height, 77u);
  ASSERT_EQ(image->pixels.size(), 123u * 77u * 4u);
  const auto pixel = [&](int x, int y) {
    const std::uint8_t* p = &image->pixels[(y * 123 + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  // The unpainted half is opaque white, not transparent: alpha is 255 there too.
  EXPECT_EQ(pixel(10, 38), (std::array<int, 4>{255, 255, 255, 255}));
  EXPECT_EQ(pixel(110, 38), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST(PdfEngine, DrawsAnnotationsAndFormFieldsOverThePage) {
  // Neither the square nor the filled-in field has an appearance stream: the
  // engine makes them, as a viewer does.
  PdfFile file;
  // The field is an object of its own because it must be named twice, in the page's /Annots and in
  // the form's /Fields.
  const int field = file.add(
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (nom) /V (MMMMMMMM) "
      "/DA (/Helv 24 Tf 0 g) /Rect [100 500 400 540] >>");
  const std::string ref = std::to_string(field) + " 0 R";
  const PdfDocument document = open(one_page_pdf(
      file, {.page_entries = "/Annots [<< /Type /Annot /Subtype /Square /Rect [100 100 300 300] "
                             "/IC [0 0 1] /C [0 0 1] >> " +
                             ref + "]",
             .catalog_entries = "/AcroForm << /Fields [" + ref +
                                "] /NeedAppearances true "
                                "/DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont "
                                "/Helvetica >> >> >> >>"}));
  const Result<image::RgbaImage> image = document.render(0, 612, 792);
  ASSERT_TRUE(image) << image.error();
  // Takes a point of the page in PDF coordinates: y = 200 is row 592 from the top. y must be at
  // least 1, since 0 would give row 792, one past the last.
  const auto at = [&](int x, int y) { return &image->pixels[((792 - y) * 612 + x) * 4]; };
  EXPECT_LT(at(200, 200)[0], 64);
  EXPECT_GT(at(200, 200)[2], 192);
  // Where the strokes of the text fall is not fixed, so the darkest red value in the field is
  // taken; one dark stroke is enough to show that the value was drawn.
  int darkest_in_field = 255;
  for (int y = 505; y < 535; ++y) {
    for (int x = 100; x < 400; ++x) darkest_in_field = std::min<int>(darkest_in_field, at(x, y)[0]);
  }
  EXPECT_LT(darkest_in_field, 64);
}

TEST(PdfEngine, RefusesPagesAndSizesItDoesNotHave) {
  const PdfDocument document = open(one_page_pdf({}));
  const std::string refused = "page ou taille hors limites";
  // The document has a single page, so index 1 is the first one outside it. An unknown page, a
  // width of zero and a width of 40000 get the same message.
  EXPECT_EQ(document.page_info(1).error(), refused);
  EXPECT_EQ(page_chars(document, 1).error(), refused);
  EXPECT_EQ(document.render(1, 10, 10).error(), refused);
  EXPECT_EQ(document.render(0, 0, 10).error(), refused);
  EXPECT_EQ(document.render(0, 40000, 10).error(), refused);
  EXPECT_EQ(*document.page_count(), 1u);
}

TEST(PdfEngine, ImageDocumentShowsThePictureFromTheBottomLeftCorner) {
  // 4 × 2 pixels, red on the left and blue on the right, on a larger page.
  image::RgbImage picture{.width = 4, .height = 2, .pixels = {}};
  for (int i = 0; i < 8; ++i) {
    const bool left = i % 4 < 2;
    picture.pixels.insert(picture.pixels.end(),
                          {std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255)});
  }
  // The first size is the page's and the second the picture's, both in points: 4 × 2 pixels on 100
  // × 50 points make 25 points to a pixel.
  const Result<std::string> pdf = shared_engine().image_document(picture, {200, 100}, {100, 50});
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_EQ(pdf->substr(0, 8), "%PDF-1.7");
  testing::TempFolder folder;
  const std::string check =
      "qpdf --check '" + folder.write("image.pdf", *pdf).string() + "' >/dev/null";
  EXPECT_EQ(std::system(check.c_str()), 0) << "an independent reader accepts the file";

  const PdfDocument document = open(*pdf);
  const Result<PdfPageInfo> info = document.page_info(0);
  ASSERT_TRUE(info);
  EXPECT_FLOAT_EQ(info->width, 200);
  EXPECT_FLOAT_EQ(info->height, 100);
  EXPECT_EQ(info->image_objects, 1u);

  // One pixel for 25 points: the picture fills the bottom-left quarter.
  const Result<image::RgbaImage> image = document.render(0, 8, 4);
  ASSERT_TRUE(image);
  const auto rgb = [&](int x, int y) {
    const std::uint8_t* p = &image->pixels[(y * 8 + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // At 8 × 4 the picture takes columns 0 to 3 of rows 2 and 3. (0, 3) is its red lower left, (3,
  // 2) its blue upper right, and the two white points lie to the right of it and above it.
  EXPECT_EQ(rgb(0, 3), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb(3, 2), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(rgb(6, 3), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(rgb(1, 0), (std::array<int, 3>{255, 255, 255}));
}

// The picture is kept without loss: its page drawn at the picture's own size gives back
// every pixel, also for a picture of noise that no compression can shrink.
TEST(PdfEngine, ImageDocumentKeepsEveryPixel) {
  // A row of 67 pixels is 201 bytes, not a multiple of four, so padding taken for pixels would
  // shift the rows and show in the comparison.
  image::RgbImage picture{.width = 67, .height = 41, .pixels = {}};
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < std::size_t{67} * 41 * 3; ++i) {
    // The product wraps modulo 2^32, which is defined for unsigned numbers. The high byte is kept
    // because the low bits of such a generator repeat after a few steps.
    noise = noise * 1103515245u + 12345u;
    picture.pixels.push_back(static_cast<std::uint8_t>(noise >> 24));
  }
  const Result<std::string> pdf = shared_engine().image_document(picture, {67, 41}, {67, 41});
  ASSERT_TRUE(pdf) << pdf.error();
  const Result<image::RgbaImage> render = open(*pdf).render(0, 67, 41);
  ASSERT_TRUE(render);
  EXPECT_EQ(image::without_alpha(*render).pixels, picture.pixels);
}

TEST(PdfEngine, ImageDocumentRefusesAPictureOfTheWrongSize) {
  // 4 × 2 pixels need 24 bytes; 5 are given.
  const image::RgbImage picture{.width = 4, .height = 2, .pixels = std::vector<std::uint8_t>(5)};
  EXPECT_EQ(shared_engine().image_document(picture, {200, 100}, {100, 50}).error(),
            "page ou taille hors limites");
}

// The glyph refs of the characters at list positions [first, end).
std::vector<GlyphRef> refs_of(const std::vector<PageChar>& chars, std::size_t first,
                              std::size_t end) {
  std::vector<GlyphRef> refs;
  for (std::size_t i = first; i < end; ++i) {
    // The range must hold only characters with a glyph and an origin, and the code point is taken
    // from the first byte of the text, so this serves for ASCII only.
    refs.push_back({*chars[i].glyph, static_cast<char32_t>(chars[i].text[0]), *chars[i].origin});
  }
  return refs;
}

TEST(PdfEngine, EditDropsOnlyGlyphsShowingWhatWasAskedForWhereItWasSaid) {
  PdfDocument document = open(one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (Dupont) Tj ET"}));
  const std::vector<PageChar> chars = *page_chars(document, 0);
  PageEdit edit;
  edit.glyphs = refs_of(chars, 0, 3);
  // The first ref is left right, the second names another character, and the third keeps its
  // character but lies 3 points off. Only "D" may go, which leaves "upont", and glyph_removed
  // answers for each ref in the order given.
  edit.glyphs[1].code_point = U'x';
  edit.glyphs[2].origin[0] += 3;
  const auto result = document.edit_page(0, edit);
  ASSERT_TRUE(result) << result.error().cause;
  EXPECT_EQ(result->glyph_removed, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(page_text_with_offsets(*page_chars(document, 0)).text, "upont");
}

TEST(PdfEngine, EditRewritesEachDrawingOfAFormApart) {
  PdfFile file;
  const int font = file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const int form = file.add_stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 200 50] /Resources << /Font << /F1 " +
          std::to_string(font) + " 0 R >> >>",
      "BT /F1 12 Tf 0 10 Td (Dupont) Tj ET");
  PdfDocument document = open(
      one_page_pdf(file, {.content = "q 1 0 0 1 72 700 cm /Fm Do Q q 1 0 0 1 72 600 cm /Fm Do Q",
                          .resources = "/XObject << /Fm " + std::to_string(form) + " 0 R >>"}));
  const std::vector<PageChar> chars = *page_chars(document, 0);
  ASSERT_EQ(page_text_with_offsets(chars).text, "Dupont\r\nDupont");
  PageEdit edit;
  // Positions 0 to 5 are the first word, 6 and 7 the line break, 8 to 13 the second. Both words
  // come from one form stream, so removing glyphs in that stream itself would take them from both
  // drawings.
  edit.glyphs = refs_of(chars, 8, 14);
  ASSERT_TRUE(document.edit_page(0, edit));
  const std::vector<PageChar> after = *page_chars(document, 0);
  EXPECT_EQ(page_text_with_offsets(after).text, "Dupont");
  EXPECT_EQ(*after[0].origin, *chars[0].origin) << "the first drawing is untouched";
}

TEST(PdfEngine, TextWidthInAStandardFont) {
  // Helvetica-Bold advances, per 1000: [ 333, P E 667, R N 722, S 667, O 778, _ 1 556, ] 333.
  const Result<float> width = shared_engine().text_width("Helvetica-Bold", "[PERSONNE_1]", 10);
  ASSERT_TRUE(width) << width.error();
  // 333 + 667 + 667 + 722 + 667 + 778 + 722 + 722 + 667 + 556 + 556 + 333 = 7390 thousandths,
  // which at size 10 is 73.9 points.
  EXPECT_NEAR(*width, 73.9, 0.5);
  EXPECT_FALSE(shared_engine().text_width("Police-Inconnue", "x", 10));
}

TEST(PdfEngine, HostileContentStopsAtTheTimeLimit) {
  // An engine of its own: the limit of 200 ms set below would otherwise hold for the tests that
  // share the common one.
  Result<PdfEngine> engine =
      PdfEngine::load(module_folder_beside_program() / engine_module_file_name);
  ASSERT_TRUE(engine);
  engine->set_time_limit(std::chrono::milliseconds(200));
  Result<PdfDocument> hostile = open_pdf_bytes(*engine, forms_drawing_each_other());
  ASSERT_TRUE(hostile);

  const std::string stopped = "contenu trop long à traiter (délai dépassé)";
  // Reading, drawing and editing each run into the limit in turn on the same document, so a
  // stopped run must leave the document fit for the next call as well.
  EXPECT_EQ(page_chars(*hostile, 0).error(), stopped);
  EXPECT_EQ(hostile->render(0, 100, 100).error(), stopped);
  EXPECT_EQ(hostile->edit_page(0, {}).error().cause, stopped);
  EXPECT_TRUE(hostile->page_info(0)) << "counting does not enter the forms";

  // Stopped runs leave the engine usable; the limit is lifted for a loaded machine's sake.
  engine->set_time_limit(std::chrono::seconds(60));
  Result<PdfDocument> ordinary =
      open_pdf_bytes(*engine, one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (Suite) Tj ET"}));
  ASSERT_TRUE(ordinary);
  EXPECT_EQ(page_text_with_offsets(*page_chars(*ordinary, 0)).text, "Suite");
}

// What an operation failed with; empty when it succeeded.
template <typename T>
std::string failure_of(const Result<T>& result) {
  return result ? std::string() : result.error();
}

// Decoding a stream is held to the limits too: an inline image decoded as the content is
// read, and a JBIG2 image decoded to be drawn or repainted.
TEST(PdfEngine, DecodingStopsAtTheTimeAndMemoryLimits) {
  const std::string stopped = "contenu trop long à traiter (délai dépassé)";
  const std::string short_of_memory = "mémoire insuffisante";
  const std::string inline_bomb = testing::inline_image_bomb_pdf(16000);
  struct Case {
    const char* name;
    std::chrono::milliseconds time;
    std::uint64_t memory;
    std::string pdf;
    bool decoded_to_read;  // the text cannot be read without decoding the image
    std::string expected;
  };
  const std::chrono::milliseconds ample = std::chrono::seconds(60);
  // The shifts are done in 64 bits, as 4 << 30 does not fit an int. The limits are 4 GiB and 64
  // MiB.
  const std::uint64_t plenty = std::uint64_t{4} << 30, little = std::uint64_t{64} << 20;
  const Case cases[] = {
      {"inline image, time", std::chrono::milliseconds(100), plenty, inline_bomb, true, stopped},
      {"inline image, memory", ample, little, inline_bomb, true, short_of_memory},
      {"JBIG2, time", std::chrono::milliseconds(100), plenty, testing::jbig2_bomb_pdf(14000), false,
       stopped},
      {"JBIG2, memory", ample, little, testing::jbig2_bomb_pdf(20000), false, short_of_memory},
  };
  PageEdit repaint;
  // One area covers the whole page, so that the edit has to repaint the image and must decode it
  // to do so.
  repaint.image_areas = {{0, 0, 612, 792}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<PdfEngine> engine =
        PdfEngine::load(module_folder_beside_program() / engine_module_file_name);
    ASSERT_TRUE(engine) << engine.error();
    // The memory limit is in force while the file is opened, but the time limit is set only
    // afterwards: opening has to succeed and is not held to the 100 ms of the timed cases.
    engine->set_memory_limit(c.memory);
    Result<PdfDocument> document = open_pdf_bytes(*engine, c.pdf);
    ASSERT_TRUE(document) << document.error();
    engine->set_time_limit(c.time);
    // Empty stands for success. The JBIG2 image is not decoded to count objects or read text, so
    // those two calls must pass even under the limit that stops drawing and repainting.
    const std::string read = c.decoded_to_read ? c.expected : "";
    EXPECT_EQ(failure_of(document->page_info(0)), read);
    EXPECT_EQ(failure_of(page_chars(*document, 0)), read);
    EXPECT_EQ(failure_of(document->render(0, 100, 100)), c.expected);
    const auto edited = document->edit_page(0, repaint);
    EXPECT_EQ(edited ? "" : edited.error().cause, c.expected);
  }
}

// The document with `first` and `second` as /P1 and /P2 of the page's /Properties, saved,
// as qpdf writes it; and whether /P1 and /P2 then name one object.
struct SavedPair {
  std::string qdf;
  bool one_object = false;
};

SavedPair saved_pair(PdfFile& file, int first, int second) {
  // The two objects are hung on the page's resources so that the save has a reason to write them,
  // under names that can be found again afterwards.
  const Result<std::string> saved =
      open(one_page_pdf(file, {.resources = "/Properties << /P1 " + std::to_string(first) +
                                            " 0 R /P2 " + std::to_string(second) + " 0 R >>"}))
          .save();
  if (!saved) throw std::runtime_error(saved.error());
  SavedPair pair{.qdf = qdf_of(*saved)};
  std::smatch m;
  if (!std::regex_search(pair.qdf, m, std::regex(R"(/P1 (\d+) 0 R\s*/P2 (\d+) 0 R)"))) {
    throw std::runtime_error("qpdf could not read the saved file");
  }
  // The groups hold the object numbers after the save: equal numbers mean that both names lead to
  // one object.
  pair.one_object = m[1] == m[2];
  return pair;
}

// The save merges equal objects as the engine's own writer does: only objects that are
// not streams, compared as they stand (references by number), whatever the order of a
// dictionary's entries.
TEST(PdfEngine, SaveMergesEqualObjectsAndKeepsNearlyEqualOnesApart) {
  struct Case {
    const char* name;
    std::string first, second;
    bool merged;
  };
  const std::vector<Case> cases = {
      {"equal dictionaries", "<< /A 1 /B (Dupont) >>", "<< /A 1 /B (Dupont) >>", true},
      {"entries in another order", "<< /A 1 /B [2 /N] >>", "<< /B [2 /N] /A 1 >>", true},
      {"one integer apart", "<< /A 1 /B 2 >>", "<< /A 1 /B 3 >>", false},
      {"one string byte apart", "(Dupont)", "(Dupond)", false},
      {"a string's prefix", "(Dupont)", "(Dupon)", false},
      {"equal arrays", "[0.5 1 /N (x)]", "[0.5 1 /N (x)]", true},
      {"reals apart", "[0.5]", "[0.25]", false},
      {"integer and real", "[1]", "[1.0]", false},
      {"arrays in another order", "[1 2]", "[2 1]", false},
      {"one more entry", "<< /A 1 >>", "<< /A 1 /B 2 >>", false},
      {"equal names", "/Dupont", "/Dupont", true},
      {"equal streams", "stream", "stream", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfFile file;
    const auto object = [&](const std::string& body) {
      // The word "stream" in a case is a marker, not a body: it asks for a stream object. The two
      // streams get the same content, so staying apart is due to their kind alone.
      return body == "stream" ? file.add_stream("", "0 0 m") : file.add(body);
    };
    const int first = object(c.first);
    const int second = object(c.second);
    EXPECT_EQ(saved_pair(file, first, second).one_object, c.merged);
  }
}

// One pass, as the engine's writer does: objects that differ only by references to
// merged objects stay apart.
TEST(PdfEngine, SaveMergesInOnePassOverObjectsAsTheyStand) {
  PdfFile file;
  // The inner dictionaries are equal and merge. The outer ones, when compared, still name two
  // different numbers and so count as different, although after the save both point to the same
  // inner object.
  const int inner1 = file.add("<< /K 1 >>");
  const int inner2 = file.add("<< /K 1 >>");
  const int outer1 = file.add("<< /X " + std::to_string(inner1) + " 0 R >>");
  const int outer2 = file.add("<< /X " + std::to_string(inner2) + " 0 R >>");
  const SavedPair pair = saved_pair(file, outer1, outer2);
  EXPECT_FALSE(pair.one_object);
  const std::string& qdf = pair.qdf;
  const std::regex inner(R"(/X (\d+) 0 R)");
  std::vector<std::string> targets;
  for (auto i = std::sregex_iterator(qdf.begin(), qdf.end(), inner); i != std::sregex_iterator();
       ++i) {
    targets.push_back((*i)[1]);
  }
  ASSERT_EQ(targets.size(), 2u) << qdf;
  EXPECT_EQ(targets[0], targets[1]) << "the inner dictionaries are one object";
}

// Pages are found as a walk of the page tree finds them, branches skipped by their /Count;
// where a wrong count loses pages, every page dictionary of the file makes the pages.
TEST(PdfEngine, PagesAreFoundAsTheTreeCountsThem) {
  struct Case {
    const char* name;
    // The branch holds two pages in both cases. With a /Count of 1, a walk that went by the counts
    // would skip the branch for index 1 and reach P3, and would find nothing at index 2.
    int first_branch_count;
    std::vector<std::string> texts;  // of each page; "" for a page not found
  };
  const std::vector<Case> cases = {
      {"counts right", 2, {"P1", "P2", "P3"}},
      {"a branch counting fewer pages", 1, {"P1", "P2", "P3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfFile file;
    const int catalog = file.reserve();
    const int root = file.reserve();
    const int branch1 = file.reserve();
    const int branch2 = file.reserve();
    const int font = file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // Adds the content and the page, and returns the reference "n 0 R" ready to be placed in the
    // /Kids of its parent.
    const auto page = [&](int parent, const std::string& text) {
      const int content = file.add_stream("", "BT /F1 12 Tf 72 700 Td (" + text + ") Tj ET");
      return std::to_string(file.add("<< /Type /Page /Parent " + std::to_string(parent) +
                                     " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
                                     std::to_string(font) + " 0 R >> >> /Contents " +
                                     std::to_string(content) + " 0 R >>")) +
             " 0 R";
    };
    // The declarations are evaluated from left to right, so the page dictionaries are added in the
    // order P1, P2, P3, the order in which the pages are expected.
    const std::string p1 = page(branch1, "P1"), p2 = page(branch1, "P2"), p3 = page(branch2, "P3");
    file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(root) + " 0 R >>");
    file.set(root, "<< /Type /Pages /Kids [" + std::to_string(branch1) + " 0 R " +
                       std::to_string(branch2) + " 0 R] /Count 3 >>");
    file.set(branch1, "<< /Type /Pages /Parent " + std::to_string(root) + " 0 R /Kids [" + p1 +
                          " " + p2 + "] /Count " + std::to_string(c.first_branch_count) + " >>");
    file.set(branch2, "<< /Type /Pages /Parent " + std::to_string(root) + " 0 R /Kids [" + p3 +
                          "] /Count 1 >>");
    PdfDocument document = open(file.bytes(catalog));
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      const Result<std::vector<PageChar>> chars = page_chars(document, i);
      // A page that cannot be read gives an empty text, so it shows up as a mismatch at its own
      // index and the remaining pages are still checked.
      EXPECT_EQ(chars ? page_text_with_offsets(*chars).text : "", c.texts[i]) << "page " << i;
    }
  }
}

}  // namespace
}  // namespace zephane::pdf
