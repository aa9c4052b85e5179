// Scans at the resolutions scanners use, read by OCR as a picture file and as the page of an
// image-only PDF: each value is found whole, both ways read the page alike, and no word of
// the next cell is in any detection, also when the page lies askew. A page printed light on
// dark (a negative) reads as its dark-on-light twin. The fixtures in fixtures/layout/ were made
// once from the files beside them:
//   soffice --headless --convert-to pdf tenants.fodt   (renamed tenants-soffice.pdf)
//   chromium --headless --no-sandbox --no-pdf-header-footer
//     --print-to-pdf=scanned-letter-chromium.pdf scanned-letter.html
// tenants.fodt is a Writer table with drawn borders whose cells wrap: addresses over three
// and four lines, telephones over two, IBANs over three, a name over two, and a row of one
// line; scanned-letter.html is a letter of four lines whose values hold 1s and ls. The directories
// are those of pdf_page_layout_test.cpp. The scans are these pages as pdftoppm draws them
// at 200 and 300 pixels per inch, the negative that picture inverted, a page laid askew that
// picture turned by ImageMagick.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scan_test_support.h"
#include "zephane/image/image_codec.h"
#include "zephane/intake/intake.h"
#include "zephane/pdf/page_ocr.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/folding.h"

namespace zephane::pdf {
namespace {

using testing::read_file;
using testing::shared_engine;

struct ScannedPage {
  const char* name;
  const char* fixture;
  int dpi;
  bool negative;                    // read also printed light on dark
  float turned;                     // degrees clockwise the page lies askew
  std::vector<std::string> values;  // each the whole text of a detection
  std::vector<std::string> words;   // words of the cells and lines beside them: in none
};

// What a reading gives: its detections and its text, the text without its line breaks, each
// folded to its letters and digits (OCR may read "02 98 55" as "029855").
struct Reading {
  std::vector<std::string> detections;
  std::string text;
  document::Analysis analysis;
};

std::string listed(const document::Analysis& analysis) {
  std::string out;
  for (const document::Detection& d : analysis.detections) out += "[" + d.text + "]\n";
  return out;
}

Reading read(const document::OpenedInput& input) {
  Reading reading;
  Result<document::Analysis> analysis = intake::analyse_document(shared_engine(), input, {});
  EXPECT_TRUE(analysis) << analysis.error();
  if (!analysis) return reading;
  EXPECT_EQ(analysis->ocr_pages, std::vector<std::uint16_t>{0});
  for (const document::Detection& d : analysis->detections) {
    reading.detections.push_back(text::match_key(d.text));
  }
  std::sort(reading.detections.begin(), reading.detections.end());
  const Result<PdfDocument> document = open_pdf_bytes(shared_engine(), input.bytes);
  EXPECT_TRUE(document) << document.error();
  if (document) {
    // The page was read by the analysis: this is the reading kept for its bytes.
    const Result<PageLayer> layer =
        page_text_layer(shared_engine(), document_hash(input.bytes), *document, 0);
    EXPECT_TRUE(layer) << layer.error();
    if (layer) reading.text = text::match_key(page_text_with_offsets(layer->chars).text);
  }
  reading.analysis = std::move(*analysis);
  return reading;
}

// The picture opened as the program opens a PNG file.
Reading read_as_picture_file(const image::RgbImage& picture) {
  const testing::TempFolder folder;
  const Result<std::string> png = image::encode_png(picture);
  EXPECT_TRUE(png) << png.error();
  const Result<document::OpenedInput> input =
      intake::open_input(shared_engine(), folder.write("scan.png", png.value_or("")));
  EXPECT_TRUE(input) << input.error();
  return input ? read(*input) : Reading{};
}

// The picture over a page of the fixture's size, the page alone in its PDF.
Reading read_as_pdf_page(const std::string& fixture, const image::RgbImage& picture) {
  return read({testing::scanned_page_of(fixture, picture), "pdf", document::PdfInput{}, false});
}

void expect_found_whole(const ScannedPage& page, const Reading& reading) {
  for (const std::string& value : page.values) {
    EXPECT_TRUE(std::find(reading.detections.begin(), reading.detections.end(),
                          text::match_key(value)) != reading.detections.end())
        << value << " is not found whole among\n"
        << listed(reading.analysis);
  }
  for (const document::Detection& d : reading.analysis.detections) {
    for (const std::string& word : page.words) {
      EXPECT_EQ(d.text.find(word), std::string::npos) << word << " is in [" << d.text << "]";
    }
  }
}

// The directories of pdf_page_layout_test.cpp: names and e-mails wrapped in narrow cells, and
// the words of the cells beside them.
const std::vector<std::string> writer_directory_values = {"Marie-Christine Le Bras",
                                                          "mc.lebras@hopital-morlaix.fr",
                                                          "Annick Le Floch-Prigent",
                                                          "annick.lefloch@chubrest.fr",
                                                          "Goulven Tanguy",
                                                          "goulven.tanguy@cliniquepasteur.bzh",
                                                          "Erwan Quéméner",
                                                          "02 98 41 77 12",
                                                          "Hugo Lenoir",
                                                          "Soizic Riou"};
const std::vector<std::string> chromium_directory_values = {"Marie-Christine Le Bras",
                                                            "mc.lebras@hopital-morlaix.fr",
                                                            "Annick Le Floch-Prigent",
                                                            "yann.kerleroux@finistere-habitat.fr",
                                                            "gwen.pouliquen@ouestavocats.fr",
                                                            "soazig.le-meur@mairie-brest.bzh",
                                                            "Jean-Baptiste Kerhervé",
                                                            "Erwan Quéméner",
                                                            "Goulven Tanguy",
                                                            "Hugo Lenoir",
                                                            "Soizic Riou"};
const std::vector<std::string> directory_words = {
    "Cardiologie", "intensifs", "Direction", "ressources", "Accueil",  "Quimper",
    "Brest",       "le 2",      "Présente",  "Remplace",   "Joignable"};

const std::vector<std::string> tenants_values = {
    "Nolwenn Le Dantec", "7 impasse des Lavandières 29000 Quimper",
    "02 98 55 41 17",    "FR76 3000 4028 3700 0100 0945 313",
    "Yannick Guillou",   "18 rue Jean Jaurès 56100 Lorient",
    "06 12 47 80 31",    "FR76 1027 8360 1900 0211 7860 531",
    "Armelle Kervella",  "41 boulevard de la Liberté 35000 Rennes",
    "07 81 15 26 49",    "FR76 1450 5000 1104 0811 7121 736",
    "Paul Roux",         "3 rue Vauban"};
const std::vector<std::string> tenants_words = {"Adresse", "Téléphone", "IBAN",  "Locataire",
                                                "Garant",  "Caution",   "néant", "attente"};
const std::vector<std::string> letter_values = {
    "Lucile Allard",  "11/07/1971",     "17 rue des Tilleuls",        "31100 Toulouse",
    "01 71 18 81 31", "Gilles Lemaire", "11 boulevard Louis Blériot", "17100 Saintes"};
const std::vector<std::string> letter_words = {"demeurant", "joignable"};

const ScannedPage scanned_pages[] = {
    {"WriterDirectory200", "table-soffice.pdf", 200, false, 0, writer_directory_values,
     directory_words},
    {"WriterDirectory300", "table-soffice.pdf", 300, false, 0, writer_directory_values,
     directory_words},
    {"ChromiumDirectory200", "table-chromium.pdf", 200, false, 0, chromium_directory_values,
     directory_words},
    {"ChromiumDirectory300", "table-chromium.pdf", 300, false, 0, chromium_directory_values,
     directory_words},
    {"Tenants200", "tenants-soffice.pdf", 200, false, 0, tenants_values, tenants_words},
    {"Tenants300", "tenants-soffice.pdf", 300, false, 0, tenants_values, tenants_words},
    // Laid askew on the glass, one way and the other.
    {"Tenants200Askew", "tenants-soffice.pdf", 200, false, -1.5f, tenants_values, tenants_words},
    {"Tenants300Askew", "tenants-soffice.pdf", 300, false, 0.6f, tenants_values, tenants_words},
    {"Letter200", "scanned-letter-chromium.pdf", 200, true, 0, letter_values, letter_words},
    {"Letter300", "scanned-letter-chromium.pdf", 300, true, 0, letter_values, letter_words},
};

class Scanned : public ::testing::TestWithParam<ScannedPage> {};

TEST_P(Scanned, EachValueIsFoundWholeHoweverThePictureCameAndWhateverItsGround) {
  const ScannedPage& page = GetParam();
  const std::string pdf =
      read_file(std::filesystem::path(ZEPHANE_FIXTURES) / "layout" / page.fixture);
  ASSERT_FALSE(pdf.empty()) << page.fixture;
  std::vector<std::pair<std::string, Reading>> readings;
  for (const bool negative : {false, true}) {
    if (negative && !page.negative) continue;
    image::RgbImage picture = testing::scanned_picture(pdf, page.dpi, negative);
    if (page.turned != 0) picture = testing::turned_picture(picture, page.turned);
    const std::string ground = negative ? "negative, " : "";
    readings.emplace_back(ground + "picture file", read_as_picture_file(picture));
    readings.emplace_back(ground + "PDF page", read_as_pdf_page(pdf, picture));
  }
  ASSERT_FALSE(readings.front().second.text.empty());
  for (const auto& [way, reading] : readings) {
    SCOPED_TRACE(way);
    expect_found_whole(page, reading);
    EXPECT_EQ(reading.detections, readings.front().second.detections);
    // A negative loses no letter of its twin.
    if (way.starts_with("negative")) {
      EXPECT_EQ(reading.text, readings[way.ends_with("file") ? 0 : 1].second.text);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, Scanned, ::testing::ValuesIn(scanned_pages),
                         [](const ::testing::TestParamInfo<ScannedPage>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace zephane::pdf
