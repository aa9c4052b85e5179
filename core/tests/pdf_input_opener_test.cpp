/*
 * Follows a path through intake::open_input, from its extension to an opened document or a French
 * message. The tests write chosen bytes under a chosen name in a temporary folder, open that path
 * with the shared engine, then compare the kind, the bytes, the output extension and the
 * conversion flag, or the error. Refusals by extension come before any read, so those tests need
 * no file on disk. The picture tests go further: they reopen the PDF that was produced, render it
 * and compare its corners with the decoded picture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "image_test_support.h"
#include "pdf_test_support.h"
#include "zephane/image/image_codec.h"
#include "zephane/intake/intake.h"
#include "zephane/pdf/image_to_pdf.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using document::DocumentKind;
using testing::image_fixture;
using testing::shared_engine;
using testing::TempFolder;

// The refusal message is compared whole with this text, so a change of wording or of the format
// list has to be made here too.
const std::string supported_formats =
    "Formats pris en charge : PDF, Word (.docx), Excel (.xlsx, .xls, .ods), PowerPoint (.pptx), "
    "texte (.txt, .csv, .md), images (.png, .jpg, .tiff, .webp, .bmp).";

// Gives back the bytes rather than the path, so that a test can write them under another name and
// check that the name it chose is the one that counts.
std::string workbook_fixture(const std::string& name) {
  return testing::read_file(std::filesystem::path(ZEPHANE_FIXTURES) / "office" / "workbooks" /
                            name);
}

// The cases mark the borders of the rule. A dot in a folder's name does not count, a name whose
// only dot comes first has no extension, and lower-casing reaches accented letters (ÉTÉ gives
// été). In the last case the g after \xff is not a hexadecimal digit, so the escape ends there and
// the name holds the lone byte 0xFF, which is not valid UTF-8: the answer is empty rather than a
// damaged extension.
TEST(InputExtension, IsTheLowerCasedTextAfterTheLastDotOfTheLastComponent) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"RAPPORT.PDF", "pdf"},
      {"/dossier.pdf/note.Docm", "docm"},
      {"archive.tar.GZ", "gz"},
      {"..cachée.ÉTÉ", "été"},
      {".pdf", ""},
      {".profil", ""},
      {"archive.", ""},
      {"sans_point", ""},
      {"dossier/..", ""},
      {"dossier/", ""},
      {"/", ""},
      {"image.p\xffg", ""},
  };
  for (const auto& [path, extension] : cases) {
    EXPECT_EQ(intake::input_extension(path), extension) << path;
  }
}

TEST(OpenInput, OpensPdfOfficeAndTextFilesByTheirExtensionAlone) {
  // The kind is a variant that also carries the family of an Office file, so comparing it checks
  // both the alternative chosen and its DocumentKind.
  struct Case {
    std::string name;
    document::InputKind kind;
    std::string out_ext;
  };
  // The output extension is the input's own in lower case, not one fixed for the family: a .TSV
  // opened as delimited keeps "tsv", and a .PPTM opened as powerpoint keeps "pptm".
  const std::vector<Case> cases = {
      {"RAPPORT.PDF", document::PdfInput{}, "pdf"},
      {"note.Docm", document::OfficeInput{DocumentKind::word}, "docm"},
      {"tableau.xlsx", document::OfficeInput{DocumentKind::excel}, "xlsx"},
      {"diapo.PPTM", document::OfficeInput{DocumentKind::powerpoint}, "pptm"},
      {"données.TSV", document::OfficeInput{DocumentKind::delimited}, "tsv"},
      {"page.HTML", document::OfficeInput{DocumentKind::text}, "html"},
      {"notes.md", document::OfficeInput{DocumentKind::text}, "md"},
  };
  const TempFolder dir;
  // The content is not looked at: a .docx that is plain text opens here.
  const std::string bytes = "du texte, pas un document";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<document::OpenedInput> opened =
        intake::open_input(shared_engine(), dir.write(c.name, bytes));
    // ASSERT leaves the test at once, which matters here: the lines below dereference the result,
    // and a failed one holds no document.
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened->bytes, bytes);
    EXPECT_EQ(opened->kind, c.kind);
    EXPECT_EQ(opened->out_ext, c.out_ext);
    EXPECT_FALSE(opened->converted);
  }
}

// The order of the steps is what the messages prove. The folder is empty, so a read tried before
// the extension check would answer "Lecture impossible : fichier introuvable" instead of the texts
// expected here.
TEST(OpenInput, RefusesWhatItCannotRewriteBeforeReadingTheFile) {
  const std::string docx = "Ce format doit d'abord être enregistré au format .docx.";
  const std::string heic =
      "Les photos HEIC ne sont pas encore prises en charge. Dans Photos ou Aperçu, exportez-la "
      "en JPEG puis ouvrez le fichier JPEG.";
  // Names with an empty extension (".pdf", "archive.", "sans_point") end in the same general
  // message as an unknown one such as .gif. The mixed-case names show that the refusals also look
  // at the lower-cased extension.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"lettre.doc", docx},
      {"lettre.RTF", docx},
      {"lettre.odt", docx},
      {"lettre.rtfd", docx},
      {"page.webarchive", docx},
      {"doc.wordml", docx},
      {"Plan.PAGES",
       "Le format .pages n'est pas encore pris en charge. Enregistrez le document au format "
       ".docx (Word) puis ouvrez-le."},
      {"présentation.key",
       "Le format .key n'est pas encore pris en charge. Enregistrez le document au format "
       ".pptx (PowerPoint) puis ouvrez-le."},
      {"diapo.ppt",
       "Le format .ppt n'est pas encore pris en charge. Enregistrez le document au format "
       ".pptx (PowerPoint) puis ouvrez-le."},
      {"budget.numbers",
       "Le format .numbers n'est pas encore pris en charge. Enregistrez le document au format "
       ".xlsx (Excel) puis ouvrez-le."},
      {"photo.heic", heic},
      {"photo.HEIF", heic},
      {"animation.gif", supported_formats},
      {".pdf", supported_formats},
      {"archive.", supported_formats},
      {"sans_point", supported_formats},
  };
  const TempFolder dir;  // empty: none of these files exists
  for (const auto& [name, message] : cases) {
    Result<document::OpenedInput> opened = intake::open_input(shared_engine(), dir.path() / name);
    ASSERT_FALSE(opened) << name;
    EXPECT_EQ(opened.error(), message) << name;
  }
}

TEST(OpenInput, TheListOfSupportedFormatsNamesNoRefusedOne) {
  // ".doc" is searched with the comma or the bracket that would follow it in the list, because the
  // bare text is also the start of ".docx", which the list does name.
  for (const char* refused : {".doc,", ".doc)", ".rtf", ".odt", ".heic", ".pages", ".key"}) {
    EXPECT_EQ(supported_formats.find(refused), std::string::npos) << refused;
  }
}

TEST(OpenInput, FilesThatCannotBeReadGiveTheReadMessage) {
  const TempFolder dir;
  // A folder with a .pdf name passes the extension check, so its refusal has to come from the
  // reading step.
  std::filesystem::create_directory(dir.path() / "dossier.pdf");
  // mkfifo answers 0 on success. Without this assertion a pipe that was not created would show up
  // later as a wrong message for tube.txt.
  ASSERT_EQ(::mkfifo((dir.path() / "tube.txt").c_str(), 0600), 0);
  // An absent .pdf and an absent .jpg give the same text: pictures are read by the same rules
  // before anything tries to decode them. The numbers in brackets are the system's error codes, 2
  // for a missing file and 21 for a directory.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"rapport.pdf", "Lecture impossible : fichier introuvable (os error 2)"},
      {"photo.jpg", "Lecture impossible : fichier introuvable (os error 2)"},
      {"dossier.pdf", "Lecture impossible : c'est un dossier, pas un fichier (os error 21)"},
      // A named pipe with no writer would block a plain read for ever.
      {"tube.txt", "Lecture impossible : ce n'est pas un fichier ordinaire"},
  };
  for (const auto& [name, message] : cases) {
    Result<document::OpenedInput> opened = intake::open_input(shared_engine(), dir.path() / name);
    ASSERT_FALSE(opened) << name;
    EXPECT_EQ(opened.error(), message) << name;
  }
}

TEST(OpenInput, RefusesFilesLargerThanTwoGibibytes) {
  const TempFolder dir;
  // The file is first written empty because resize_file needs an existing file to extend.
  const std::filesystem::path big = dir.write("gros.pdf", "");
  std::filesystem::resize_file(big, intake::max_input_size + 1);  // sparse: nothing is written
  // One byte past max_input_size is enough for the refusal; a file of exactly that size is not
  // tried here.
  Result<document::OpenedInput> opened = intake::open_input(shared_engine(), big);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "Fichier trop volumineux : Zephane ouvre les fichiers jusqu'à 2 Go.");
}

// An old workbook comes out as an .xlsx in memory, so three things change together: the output
// extension, the converted flag and the bytes. A caller that kept the input's extension would save
// .xlsx content under a .xls name.
TEST(OpenInput, ConvertsLegacyWorkbooksToXlsx) {
  const TempFolder dir;
  for (const char* name : {"workbook.ods", "workbook.xls"}) {
    SCOPED_TRACE(name);
    // "workbook." is nine characters long, so what is left is "ods" or "xls".
    const std::string extension = std::string(name).substr(9);
    Result<document::OpenedInput> opened = intake::open_input(
        shared_engine(), dir.write("classeur." + extension, workbook_fixture(name)));
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened->kind, document::InputKind(document::OfficeInput{DocumentKind::excel}));
    EXPECT_EQ(opened->out_ext, "xlsx");
    EXPECT_TRUE(opened->converted);
    // An .xlsx is a ZIP archive, and such an archive starts with the letters PK. This tells the
    // converted bytes from those of the source without reading the workbook.
    EXPECT_EQ(opened->bytes.substr(0, 2), "PK");
  }
  // A protected workbook gives the conversion's message, not the read message.
  Result<document::OpenedInput> locked = intake::open_input(
      shared_engine(), dir.write("secret.xls", workbook_fixture("protected.xls")));
  ASSERT_FALSE(locked);
  // Only the start is compared, since the reason in brackets comes from the conversion and is not
  // fixed here.
  EXPECT_TRUE(locked.error().starts_with("Ce classeur ne peut pas être lu (")) << locked.error();
}

// The channels are int, so a difference can go below zero before std::abs takes its size.
struct Colour {
  int r, g, b;
};

// Leaves room for lossy codecs and for the renderer. The limit holds for each channel apart: 255
// against 220 is near (35), 255 against 210 is not (45).
bool near(Colour a, Colour b) {
  return std::abs(a.r - b.r) <= 40 && std::abs(a.g - b.g) <= 40 && std::abs(a.b - b.b) <= 40;
}

// The four corners of a picture (3 pixels in, away from a lossy codec's smoothing).
std::array<Colour, 4> corners(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                              std::uint32_t channels) {
  const auto at = [&](std::uint32_t x, std::uint32_t y) {
    // Rows follow one another without padding, so a pixel starts at (y × width + x) × channels
    // bytes. std::size_t{y} widens the product before it is computed. With four channels the last
    // one, alpha, is left unread.
    const std::uint8_t* p = pixels + (std::size_t{y} * width + x) * channels;
    return Colour{p[0], p[1], p[2]};
  };
  // Order: top left, top right, bottom left, bottom right. width - 4 mirrors 3: in a row of 32
  // pixels it is 28, with three pixels left beyond it. Both sides must be at least 4, since the
  // subtraction is unsigned and would wrap round.
  return {at(3, 3), at(width - 4, 3), at(3, height - 4), at(width - 4, height - 4)};
}

TEST(OpenInput, PicturesBecomeOnePagePdfsShowingThemAtTheirOwnPixelSize) {
  struct Case {
    std::string fixture;
    std::string name;
    std::string out_ext;
  };
  // PNG and JPEG names keep their extension, down to the difference between jpeg and jpg; TIFF,
  // WebP and BMP are given png as the output extension. The extension follows the name even where
  // the content is of another format.
  const std::vector<Case> cases = {
      {"quadrants.png", "image.png", "png"},
      {"quadrants.jpg", "photo.JPEG", "jpeg"},
      {"quadrants.jpg", "photo.jpg", "jpg"},
      {"quadrants.tif", "scan.TIFF", "png"},
      {"quadrants.tif", "scan.tif", "png"},
      {"quadrants.webp", "image.webp", "png"},
      {"quadrants.bmp", "image.bmp", "png"},
      // The content decides the format: a JPEG under a .png name is decoded as JPEG.
      {"quadrants.jpg", "déguisé.png", "png"},
      // Stored 32 × 24 on its side: the page is built from the upright picture.
      {"quadrants-orientation-6.tif", "tourné.tif", "png"},
  };
  const TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = image_fixture(c.fixture);
    Result<document::OpenedInput> opened =
        intake::open_input(shared_engine(), dir.write(c.name, bytes));
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened->out_ext, c.out_ext);
    EXPECT_FALSE(opened->converted);
    // The reference is the project's own decoder run on the same bytes, so the size and the
    // corners expected below need no numbers written by hand for each fixture.
    const Result<image::RgbImage> upright = image::decode_image(bytes);
    ASSERT_TRUE(upright) << upright.error();
    ASSERT_EQ(opened->kind,
              document::InputKind(document::ImageInput{upright->width, upright->height}));

    Result<PdfDocument> pdf = open_pdf_bytes(shared_engine(), opened->bytes);
    ASSERT_TRUE(pdf) << pdf.error();
    EXPECT_EQ(pdf->page_count().value_or(0), 1u);
    const Result<PdfPageInfo> page = pdf->page_info(0);
    ASSERT_TRUE(page) << page.error();
    // One pixel becomes 0.48 point, which is 72 / 150, or 150 pixels to the inch: 100 pixels would
    // make 48 points.
    EXPECT_FLOAT_EQ(page->width, static_cast<float>(upright->width) * 0.48f);
    EXPECT_FLOAT_EQ(page->height, static_cast<float>(upright->height) * 0.48f);
    // Rendering at the picture's own pixel size makes the two images correspond pixel for pixel,
    // so the same corner positions can be read in both.
    const Result<image::RgbaImage> back = pdf->render(0, upright->width, upright->height);
    ASSERT_TRUE(back) << back.error();
    const auto seen = corners(back->pixels.data(), back->width, back->height, 4);
    const auto expected = corners(upright->pixels.data(), upright->width, upright->height, 3);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(near(seen[i], expected[i])) << "corner " << i;
  }
}

// At 0.48 point a pixel this picture would give 595.68 × 841.92 points. The page expected is A4
// exactly (210 × 297 mm), so a near match is snapped to the paper size. The tolerance of 0.001 is
// tight enough to tell the two apart.
TEST(OpenInput, APictureOfAStandardPaperSizeGetsThatPage) {
  const Result<std::string> png = image::encode_png(
      image::RgbImage{1241, 1754, std::vector<std::uint8_t>(1241 * 1754 * 3, 255)});
  ASSERT_TRUE(png) << png.error();
  Result<document::OpenedInput> opened = image_to_pdf(shared_engine(), *png, "png");
  ASSERT_TRUE(opened) << opened.error();
  Result<PdfDocument> pdf = open_pdf_bytes(shared_engine(), opened->bytes);
  ASSERT_TRUE(pdf) << pdf.error();
  const Result<PdfPageInfo> page = pdf->page_info(0);
  ASSERT_TRUE(page) << page.error();
  EXPECT_NEAR(page->width, 595.2756f, 0.001f);
  EXPECT_NEAR(page->height, 841.8898f, 0.001f);
  // The snapping touches the page alone: the kind still reports the picture's true pixels.
  EXPECT_EQ(opened->kind, document::InputKind(document::ImageInput{1241, 1754}));
}

TEST(OpenInput, RefusesPicturesItCannotDecode) {
  const TempFolder dir;
  // Both names pass the extension check and both files can be read, so the failure comes from
  // decoding: a GIF signature under a .png name, and a file with no bytes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"animation.png", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
      {"vide.jpg", ""},
  };
  for (const auto& [name, bytes] : cases) {
    Result<document::OpenedInput> opened =
        intake::open_input(shared_engine(), dir.write(name, bytes));
    ASSERT_FALSE(opened) << name;
    EXPECT_TRUE(opened.error().starts_with("Image illisible ou format non pris en charge : "))
        << opened.error();
  }
}

}  // namespace
}  // namespace zephane::pdf
