/*
 * Runs whole documents through intake::analyse_document and compares detections, page facts,
 * warnings and error messages. PDFs are built in memory and handed over as opened input, while
 * pictures and office files are written to a folder and go through intake::open_input first.
 * Places are checked against a second reader, poppler's pdftotext, for typed text, and against the
 * characters in the OCR cache for a scan. The tests share one engine and so one cache, looked up
 * by a hash of the document's bytes and a page index: a test that alters an entry needs bytes of
 * its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "office_test_support.h"
#include "scan_test_support.h"
#include "zephane/intake/intake.h"
#include "zephane/office/analysis.h"
#include "zephane/pdf/pdf_analysis.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using detect::Category;
using testing::shared_engine;
using testing::TempFolder;

// The fixed end of the OCR warning; a test puts the opening words and the page list before it, as
// in "Page(s) lue(s) par OCR : 1".
const std::string ocr_warning_end =
    ". La lecture d'une image peut manquer ou mal lire une donnée : relisez chaque page et tracez "
    "un cadre sur ce qui manque. Sur ces pages, le masquage noircit l'image et ne peut pas être "
    "annulé.";
const std::string no_text_end =
    ". Aucun texte n'y a été reconnu : tracez des zones à la main si besoin.";

// A failed analysis is recorded with its message and an empty Analysis goes back, so the caller
// runs on. That is why callers assert the number of pages, or that a detection was found, before
// they index or dereference.
document::Analysis analysed(const document::OpenedInput& input,
                            const detect::TermsList& terms = {}) {
  Result<document::Analysis> analysis = intake::analyse_document(shared_engine(), input, terms);
  EXPECT_TRUE(analysis) << analysis.error();
  return analysis.value_or(document::Analysis{});
}

document::Analysis analysed_pdf(const std::string& pdf) {
  return analysed({pdf, "pdf", document::PdfInput{}, false});
}

// Takes the way of a file given by name: the bytes are written under that name and open_input
// decides from there what the input is. If opening fails, the failure is recorded and the analysis
// is skipped.
document::Analysis analysed_file(const std::string& name, const std::string& bytes) {
  const TempFolder dir;
  Result<document::OpenedInput> opened =
      intake::open_input(shared_engine(), dir.write(name, bytes));
  EXPECT_TRUE(opened) << opened.error();
  return opened ? analysed(*opened) : document::Analysis{};
}

// The pointer goes into analysis.detections, so the analysis must be kept in a variable for as
// long as the result is used. The text must match whole; the first match wins, and null means
// there is none.
const document::Detection* find(const document::Analysis& analysis, Category category,
                                const std::string& text) {
  for (const document::Detection& d : analysis.detections) {
    if (d.category == category && d.text == text) return &d;
  }
  return nullptr;
}

// One line per detection, in the order of the list, as "p1-1 personne [Jean Dupont]". Comparing
// the whole string therefore checks identifiers, categories, texts, order and the absence of extra
// detections at once.
std::string listed(const document::Analysis& analysis) {
  std::string out;
  for (const document::Detection& d : analysis.detections) {
    out += d.id + " " + std::string(detect::category_key(d.category)) + " [" + d.text + "]\n";
  }
  return out;
}

// A page of one line of Helvetica 20 per entry, from 36 points off the left edge.
std::string text_page(const std::vector<testing::TextLine>& lines) {
  return testing::text_pdf(612, 792, lines);
}

// The words of a PDF's first page as poppler's pdftotext boxes them (top-left origin).
struct PopplerWord {
  std::string text;
  float x_min, y_min, x_max, y_max;
};
// Needs pdftotext on the PATH. Its -bbox output is markup with one word element per word, which
// the regular expression takes apart: groups 1 to 4 are the edges, group 5 the text, still escaped
// as in the markup.
std::vector<PopplerWord> poppler_words(const std::string& pdf) {
  const TempFolder dir;
  const auto input = dir.write("page.pdf", pdf);
  const auto output = dir.path() / "page.html";
  const std::string command = "pdftotext -bbox '" + input.string() + "' '" + output.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string html = testing::read_file(output);
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<PopplerWord> words;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator();
       ++it) {
    words.push_back({(*it)[5], std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3]),
                     std::stof((*it)[4])});
  }
  return words;
}

// The union of the boxes of the poppler words making up `text`, which lies on one line.
document::Rect poppler_rect(const std::vector<PopplerWord>& words, const std::string& text) {
  // Tries each word as the start and adds words until the joined text is equal: for "Jean Dupont",
  // a start at "Jean" gives "Jean", then "Jean Dupont". A start that never fits runs to the last
  // word before the next one is tried.
  for (std::size_t first = 0; first < words.size(); ++first) {
    std::string joined;
    for (std::size_t last = first; last < words.size(); ++last) {
      joined += (last > first ? " " : "") + words[last].text;
      if (joined != text) continue;
      // The right and bottom edges can start from 0 because the pattern in poppler_words accepts
      // no minus sign, so no edge is below it.
      float x0 = words[first].x_min, y0 = words[first].y_min, x1 = 0, y1 = 0;
      for (std::size_t i = first; i <= last; ++i) {
        x0 = std::min(x0, words[i].x_min);
        y0 = std::min(y0, words[i].y_min);
        x1 = std::max(x1, words[i].x_max);
        y1 = std::max(y1, words[i].y_max);
      }
      return {x0, y0, x1 - x0, y1 - y0};
    }
  }
  // Marks the test as failed without stopping it; the empty rectangle then goes into the caller's
  // comparisons.
  ADD_FAILURE() << "pdftotext has no words making " << text;
  return {};
}

TEST(AnalysePdf, PlacesEachDetectionOnItsCharactersAndRectangles) {
  const std::string pdf = text_page({
      {700, "Monsieur Jean Dupont"},
      {670, "demeurant 12 rue des Lilas 75011 Paris"},
      {640, "IBAN : FR76 3000 6000 0112 3456 7890 189"},
      {610, "le 15/03/2024"},
  });
  const document::Analysis analysis = analysed_pdf(pdf);
  ASSERT_EQ(analysis.pages.size(), 1u);
  // 111 is 20 + 38 + 40 + 13, the lengths of the four lines with their spaces; the line breaks
  // between them are not counted.
  EXPECT_EQ(analysis.pages[0], (document::PageInfo{0, 612, 792, 111, 0, false}));
  EXPECT_EQ(analysis.format, "pdf");
  EXPECT_TRUE(analysis.warnings.empty());
  EXPECT_TRUE(analysis.ocr_pages.empty());
  EXPECT_EQ(listed(analysis),
            "p1-1 personne [Jean Dupont]\n"
            "p1-2 adresse [12 rue des Lilas 75011 Paris]\n"
            "p1-3 iban [FR76 3000 6000 0112 3456 7890 189]\n"
            "p1-4 date [15/03/2024]\n");

  // The same bytes are opened a second time, apart from the analysis, to show that char_start and
  // char_end are positions in the list page_chars gives.
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), pdf);
  ASSERT_TRUE(document);
  const Result<std::vector<PageChar>> chars = page_chars(*document, 0);
  ASSERT_TRUE(chars);
  const PageText page = page_text_with_offsets(*chars);
  const std::vector<PopplerWord> words = poppler_words(pdf);
  for (const document::Detection& d : analysis.detections) {
    SCOPED_TRACE(d.id);
    EXPECT_EQ(d.page, 0);
    // Detections count characters while substr counts bytes; offsets turns one into the other.
    // char_end is one past the last character, and the date ends the page, so offsets must also
    // hold an entry for the end of the text.
    EXPECT_EQ(page.text.substr(page.offsets[d.char_start],
                               page.offsets[d.char_end] - page.offsets[d.char_start]),
              d.text);
    EXPECT_EQ(d.category_label, detect::category_label(d.category));
    EXPECT_FALSE(d.ocr || d.area || d.block || d.cell || d.general);
    EXPECT_TRUE(d.boxes.empty());
    ASSERT_EQ(d.rects.size(), 1u);
    const document::Rect expected = poppler_rect(words, d.text);
    EXPECT_NEAR(d.rects[0].x, expected.x, 0.5);
    EXPECT_NEAR(d.rects[0].w, expected.w, 0.5);
    // The rectangle covers the glyphs as the other reader boxes them, and not much more
    // (the two read a font's ascent a little differently).
    EXPECT_LE(d.rects[0].y, expected.y + 0.5);
    EXPECT_GE(d.rects[0].y + d.rects[0].h, expected.y + expected.h - 0.5);
    EXPECT_LT(d.rects[0].h, expected.h + 6);
  }
}

TEST(AnalysePdf, AValueFoundByTheRulesOnOnePageIsLookedForOnEveryPage) {
  testing::PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  std::string kids;
  // "Monsieur" stands before the name on the first page only. \351 is the byte E9, which is é in
  // the WinAnsiEncoding given to the font below.
  const char* texts[] = {"Monsieur Jean Dupont", "Rien ici.", "Sign\351 : Jean Dupont"};
  std::vector<int> numbers;
  for (const char* text : texts) {
    const int contents =
        file.add_stream("", std::string("BT /F1 20 Tf 36 700 Td (") + text + ") Tj ET");
    const int font = file.add(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    numbers.push_back(file.add("<< /Type /Page /Parent " + std::to_string(pages) +
                               " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
                               std::to_string(font) + " 0 R >> >> /Contents " +
                               std::to_string(contents) + " 0 R >>"));
    kids += std::to_string(numbers.back()) + " 0 R ";
  }
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages, "<< /Type /Pages /Kids [" + kids + "] /Count 3 >>");
  const document::Analysis analysis = analysed_pdf(file.bytes(catalog));
  ASSERT_EQ(analysis.pages.size(), 3u);
  // Identifiers count pages from 1 and the page field from 0, so "p3-1" lies on page 2. The equal
  // key ties both places to one value, and the reason beginning with "Même " shows that the second
  // was found by way of the other.
  EXPECT_EQ(listed(analysis), "p1-1 personne [Jean Dupont]\np3-1 personne [Jean Dupont]\n");
  EXPECT_EQ(analysis.detections[1].page, 2);
  EXPECT_EQ(analysis.detections[1].key, analysis.detections[0].key);
  EXPECT_TRUE(analysis.detections[1].reason.starts_with("Même ")) << analysis.detections[1].reason;
}

TEST(AnalysePdf, APageThatCannotBeLoadedIsNamedInAWarning) {
  testing::PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  // The literal 2 is the number of the page tree: reserve() gave 1 to the catalog and 2 to the
  // tree. Reserving or adding an object before them would break these references.
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>";
  const int first = file.add(page);
  const int second = file.add(page);
  file.set(catalog, "<< /Type /Catalog /Pages 2 0 R >>");
  // The tree counts four pages but holds two.
  file.set(pages, "<< /Type /Pages /Kids [" + std::to_string(first) + " 0 R " +
                      std::to_string(second) + " 0 R] /Count 4 >>");
  const document::Analysis analysis = analysed_pdf(file.bytes(catalog));
  EXPECT_EQ(analysis.pages.size(), 2u);
  ASSERT_EQ(analysis.warnings.size(), 2u);
  // Pages are numbered from 1 in messages. The two that load are reported as having no text, and
  // the first that does not load ends the reading, so one warning covers 3 to 4, up to the tree's
  // /Count.
  EXPECT_EQ(analysis.warnings[0], "Page(s) sans texte lisible : 1, 2" + no_text_end);
  EXPECT_EQ(analysis.warnings[1],
            "Page 3 impossible à charger (page illisible) : les pages 3 à 4 n'ont pas été "
            "analysées.");
}

// Even once its cross-reference table is rebuilt, it has nothing to show or to treat.
TEST(AnalysePdf, APdfWithoutPagesIsRefused) {
  testing::PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.add("<< /Type /Pages /Kids [] /Count 0 >>");
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  // Called directly, since analysed() would record the expected error as a failure.
  const Result<document::Analysis> analysis = intake::analyse_document(
      shared_engine(), {file.bytes(catalog), "pdf", document::PdfInput{}, false}, {});
  ASSERT_FALSE(analysis);
  EXPECT_EQ(analysis.error(),
            "PDF illisible : aucune page n'a pu être lue (fichier endommagé ou tronqué)");
}

TEST(AnalysePdf, MessagesOfTheEngineEndTheAnalysis) {
  const Result<document::Analysis> broken = intake::analyse_document(
      shared_engine(), {"pas un PDF", "pdf", document::PdfInput{}, false}, {});
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("PDF illisible : ")) << broken.error();
}

// The scan of the French letter, wrapped in a PDF page of the letter's size.
const std::string& scanned_letter(bool rotated = false) {
  // The statics are built once, on the first call, both versions whatever the argument, and the
  // references handed out stay good to the end of the program. Each call gives the same bytes,
  // hence the same hash, so a later test may find the page already in the OCR cache.
  static const image::RgbImage picture = testing::rendered_pixels(testing::french_letter_pdf());
  static const std::string upright = testing::scanned_pdf(picture, 400, 120);
  static const std::string turned = testing::scanned_pdf(picture, 400, 120, true);
  return rotated ? turned : upright;
}

TEST(AnalysePdf, AScannedPageIsReadByOcrWithGrownBoxes) {
  const document::Analysis analysis = analysed_pdf(scanned_letter());
  ASSERT_EQ(analysis.pages.size(), 1u);
  EXPECT_TRUE(analysis.pages[0].ocr);
  EXPECT_EQ(analysis.pages[0].image_count, 1u);
  EXPECT_EQ(analysis.pages[0].char_count, 43u);  // letters of the eight words read
  EXPECT_EQ(analysis.ocr_pages, std::vector<std::uint16_t>{0});
  EXPECT_EQ(analysis.warnings,
            std::vector<std::string>{"Page(s) lue(s) par OCR : 1" + ocr_warning_end});
  const document::Detection* name = find(analysis, Category::personne, "Hélène Garçon");
  ASSERT_NE(name, nullptr) << listed(analysis);
  EXPECT_TRUE(name->ocr);
  EXPECT_TRUE(name->id.starts_with("p1-"));
  ASSERT_EQ(name->rects.size(), 1u);
  ASSERT_EQ(name->boxes.size(), 1u);
  const document::Box& box = name->boxes[0];
  const document::Rect& rect = name->rects[0];
  EXPECT_FLOAT_EQ(rect.x, box[0]);
  // Boxes have their origin at the bottom left and rectangles at the top left, so on this page 120
  // points high the rectangle's y is 120 less the box's top, box[3].
  EXPECT_FLOAT_EQ(rect.y, 120 - box[3]);
  EXPECT_FLOAT_EQ(rect.w, box[2] - box[0]);

  // The box grows around the letters OCR read: more on the right than on the left.
  const auto kept = shared_engine().ocr_cache().lookup(document_hash(scanned_letter()), 0);
  ASSERT_TRUE(kept);
  const std::vector<SpanRect> letters = span_rects(*kept, name->char_start, name->char_end);
  ASSERT_EQ(letters.size(), 1u);
  const auto [left, bottom, right, top] = letters[0].box;
  const float h = top - bottom;
  // The margins are shares of the height of the letters: for letters 10 points high the box gains
  // 1.2 points on the left, 3 on the right and 1 above and below.
  EXPECT_FLOAT_EQ(box[0], left - 0.12f * h);
  EXPECT_FLOAT_EQ(box[1], bottom - 0.1f * h);
  EXPECT_FLOAT_EQ(box[2], right + 0.3f * h);
  EXPECT_FLOAT_EQ(box[3], top + 0.1f * h);
}

TEST(AnalysePdf, TheSameScannedBytesAreRecognisedOnce) {
  // The bytes added after the end give this copy a hash of its own. Without them the altered entry
  // stored below would be read by the other tests that analyse scanned_letter().
  const std::string pdf = scanned_letter() + "\n% une autre copie\n";
  const document::Analysis first = analysed_pdf(pdf);
  ASSERT_NE(find(first, Category::personne, "Hélène Garçon"), nullptr) << listed(first);

  // What the cache holds is what the next analysis reads: no second recognition.
  const std::uint64_t hash = document_hash(pdf);
  std::vector<PageChar> kept = *shared_engine().ocr_cache().lookup(hash, 0);
  // The changed letter marks the cached characters: "Jélène" can come only from them, as a new
  // recognition of the picture would give "Hélène" again.
  for (PageChar& c : kept) {
    if (c.text == "H") c.text = "J";
  }
  shared_engine().ocr_cache().store(hash, 0, kept);
  const document::Analysis second = analysed_pdf(pdf);
  EXPECT_EQ(find(second, Category::personne, "Hélène Garçon"), nullptr);
  EXPECT_NE(find(second, Category::personne, "Jélène Garçon"), nullptr) << listed(second);
}

TEST(AnalysePdf, ARotatedScanGetsItsBoxesOnTheDisplayedPage) {
  const document::Analysis upright = analysed_pdf(scanned_letter());
  const document::Analysis rotated = analysed_pdf(scanned_letter(true));
  ASSERT_EQ(rotated.pages.size(), 1u);
  EXPECT_FLOAT_EQ(rotated.pages[0].width, 400);
  EXPECT_FLOAT_EQ(rotated.pages[0].height, 120);
  const document::Detection* expected = find(upright, Category::personne, "Hélène Garçon");
  const document::Detection* seen = find(rotated, Category::personne, "Hélène Garçon");
  ASSERT_NE(expected, nullptr) << listed(upright);
  ASSERT_NE(seen, nullptr) << listed(rotated);
  ASSERT_EQ(seen->boxes.size(), 1u);
  // Both sets of boxes are in the coordinates of the displayed page, 400 × 120 in each case, so
  // they can be compared edge by edge; boxes left in the turned page's own space would lie
  // elsewhere.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(seen->boxes[0][i], expected->boxes[0][i], 2);
}

TEST(AnalyseDocument, PicturesOfFrenchTextAreReadByOcr) {
  for (const auto& [format, name] :
       {std::pair{"png", "lettre.png"}, std::pair{"jpeg", "lettre.jpg"},
        std::pair{"tiff", "lettre.tiff"}}) {
    SCOPED_TRACE(name);
    const document::Analysis analysis =
        analysed_file(name, testing::rendered_picture(testing::french_letter_pdf(), format));
    EXPECT_EQ(analysis.format, "image");
    EXPECT_EQ(analysis.ocr_pages, std::vector<std::uint16_t>{0});
    // The message is evaluated only when the check fails, that is when there is a first warning to
    // show.
    EXPECT_TRUE(analysis.warnings.empty()) << analysis.warnings.front();
    const document::Detection* person = find(analysis, Category::personne, "Hélène Garçon");
    ASSERT_NE(person, nullptr) << listed(analysis);
    EXPECT_TRUE(person->ocr);
    EXPECT_EQ(person->boxes.size(), person->rects.size());
  }
}

TEST(AnalyseDocument, APictureWithoutTextSaysSo) {
  const Result<std::string> blank =
      image::encode_png(image::RgbImage{300, 200, std::vector<std::uint8_t>(300 * 200 * 3, 255)});
  ASSERT_TRUE(blank);
  const document::Analysis analysis = analysed_file("blanc.png", *blank);
  EXPECT_EQ(analysis.format, "image");
  // The page counts as read by OCR even though nothing was found on it, and the warning speaks of
  // an image, where a PDF's warning speaks of pages.
  EXPECT_EQ(analysis.ocr_pages, std::vector<std::uint16_t>{0});
  EXPECT_EQ(analysis.warnings,
            std::vector<std::string>{"Image sans texte lisible : 1" + no_text_end});
}

// The text goes into the XML unescaped, so it must hold no "&" or "<". The same goes for
// presentation() below.
std::string word_document(const std::string& text) {
  return office::testing::make_package(
      {{"word/document.xml",
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body><w:p><w:r><w:t>" +
            text + "</w:t></w:r></w:p></w:body></w:document>"}});
}

std::string presentation(const std::string& text) {
  const std::string drawing = "http://schemas.openxmlformats.org/drawingml/2006/main";
  return office::testing::make_package(
      {{"ppt/presentation.xml",
        "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>"},
       {"ppt/slides/slide1.xml",
        "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
        "xmlns:a=\"" +
            drawing + "\"><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>" + text +
            "</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>"}});
}

std::string workbook_fixture(const std::string& name) {
  return testing::read_file(office::testing::fixture("workbooks/" + name));
}

TEST(AnalyseDocument, OfficeAndTextDocumentsGoToTheOfficeAnalysis) {
  const std::string letter = "Monsieur Jean Dupont demeure 12 rue des Lilas 75011 Paris.";
  struct Case {
    std::string name;
    std::string bytes;
    std::string format;
    std::string person;
    // True for the older and OpenDocument workbooks: they are analysed as "xlsx", and the note
    // about the conversion must be the first warning.
    bool converted;
  };
  const std::vector<Case> cases = {
      {"lettre.docx", word_document(letter), "docx", "Jean Dupont", false},
      {"diapo.pptx", presentation(letter), "pptx", "Jean Dupont", false},
      {"clients.xlsx", testing::read_file(office::testing::fixture("libreoffice-clients.xlsx")),
       "xlsx", "Élodie Martin", false},
      {"notes.txt", letter + "\n", "texte", "Jean Dupont", false},
      {"clients.csv", "Nom;Ville\nJean Dupont;Paris\n", "csv", "Jean Dupont", false},
      {"classeur.xls", workbook_fixture("workbook.xls"), "xlsx", "Éloïse Müller", true},
      {"classeur.ods", workbook_fixture("workbook.ods"), "xlsx", "Éloïse Müller", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const document::Analysis analysis = analysed_file(c.name, c.bytes);
    EXPECT_EQ(analysis.format, c.format);
    EXPECT_TRUE(analysis.pages.empty());
    EXPECT_FALSE(analysis.blocks.empty());
    const bool noted =
        !analysis.warnings.empty() && analysis.warnings.front() == office::converted_workbook_note;
    EXPECT_EQ(noted, c.converted);
    // The name is looked for inside the detection's text, so a detection that takes in more than
    // the name still passes.
    const auto person = std::find_if(
        analysis.detections.begin(), analysis.detections.end(), [&](const document::Detection& d) {
          return d.category == Category::personne && d.text.find(c.person) != std::string::npos;
        });
    ASSERT_NE(person, analysis.detections.end()) << listed(analysis);
    // A detection in these documents is placed by its block; there are no pages, hence no
    // rectangles.
    EXPECT_TRUE(person->block);
    EXPECT_TRUE(person->rects.empty());
  }
}

TEST(AnalyseDocument, MessagesOfTheOfficeReaderPassThrough) {
  const Result<document::Analysis> broken = intake::analyse_document(
      shared_engine(),
      {"pas une archive", "docx", document::OfficeInput{document::DocumentKind::word}, false}, {});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(),
            "Ce fichier n'est pas un document Office valide (archive illisible). S'il est protégé "
            "par un mot de passe, retirez la protection puis réessayez.");
}

TEST(FormatPageList, JoinsTheNumbersWithCommas) {
  // The numbers are written as given, with nothing added: a caller holding indexes from 0 must add
  // the 1 itself.
  EXPECT_EQ(format_page_list(std::vector<std::uint64_t>{2}), "2");
  EXPECT_EQ(format_page_list(std::vector<std::uint64_t>{2, 5, 12}), "2, 5, 12");
}

}  // namespace
}  // namespace zephane::pdf
