/*
 * Masks small PDFs written by hand and examines the bytes that come out. The usual path is to read
 * the characters of the source, find a value in them, build a Redaction, call write_masked_pdf,
 * then check that the value is gone, that the remaining glyphs have not moved and that the report
 * counts agree. The output is also read by other programs and as rendered pixels, so the writer is
 * not judged by its own reader alone. Redactions hold indices into the source's characters, so
 * they must be built from the same bytes that are masked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf_readers.h"
#include "pdf_redactions.h"
#include "pdf_test_support.h"
#include "zephane/pdf/masking_writer.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using document::ExportMode;
using document::ExportReport;
using document::Redaction;
using testing::chars_of;
using testing::every_redaction_of;
using testing::expect_nothing_left;
using testing::one_page_pdf;
using testing::PageParts;
using testing::pdftotext_of;
using testing::qdf_of;
using testing::redaction_of;
using testing::shared_engine;

// The characters are read once, and the redactions come in the order of the values.
std::vector<Redaction> redactions_of(const std::string& pdf,
                                     const std::vector<std::string>& values) {
  const std::vector<PageChar> chars = chars_of(pdf);
  std::vector<Redaction> redactions;
  for (const std::string& value : values) redactions.push_back(redaction_of(chars, value));
  return redactions;
}

// ASSERT cannot be used in a function that returns a value. A failure is recorded here and an
// empty result handed back, so the calling test goes on to fail at its own checks instead of
// reading a missing document.
MaskedPdf masked(const std::string& pdf, const std::vector<Redaction>& redactions,
                 ExportMode mode = ExportMode::masquer) {
  Result<MaskedPdf> out = write_masked_pdf(shared_engine(), pdf, redactions, mode);
  EXPECT_TRUE(out) << out.error();
  return out ? std::move(*out) : MaskedPdf{};
}

MaskedPdf masked_values(const std::string& pdf, const std::vector<std::string>& values) {
  return masked(pdf, redactions_of(pdf, values));
}

// The visible characters of a page with their boxes, from the top of the page and from the
// left: a line that loses a value in its middle may be read in two regions.
std::vector<std::pair<std::string, document::Box>> visible_boxes(
    const std::vector<PageChar>& chars) {
  std::vector<std::pair<std::string, document::Box>> boxes;
  for (const PageChar& c : chars) {
    // The box is read without a check, so this relies on is_visible being true just for characters
    // that have one.
    if (is_visible(c)) boxes.emplace_back(c.text, *c.box);
  }
  std::stable_sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) {
    // A box is left, bottom, right, top. Negating the bottom puts the highest line first, and the
    // left edge then decides within a line.
    return std::pair(-a.second[1], a.second[0]) < std::pair(-b.second[1], b.second[0]);
  });
  return boxes;
}

// Every visible character outside the removed ranges is still drawn with its box where it
// was.
void expect_kept_in_place(const std::vector<PageChar>& before,
                          const std::vector<Redaction>& removed,
                          const std::vector<PageChar>& after) {
  std::vector<PageChar> kept;
  for (std::size_t i = 0; i < before.size(); ++i) {
    bool inside = false;
    // char_start is inside the range and char_end is just past it. i is the place in the page's
    // full character list, line ends included, so the filter runs before invisible characters are
    // dropped.
    for (const Redaction& r : removed) inside = inside || (i >= r.char_start && i < r.char_end);
    if (!inside) kept.push_back(before[i]);
  }
  const auto expected = visible_boxes(kept);
  const auto actual = visible_boxes(after);
  // A lost or an added character stops the test here; past this line both lists can be indexed
  // together.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(actual[i].first, expected[i].first);
    // Four edges, each within a hundredth of a point: a wrongly computed skip over removed glyphs
    // shows up as a shift of what follows it.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(actual[i].second[k], expected[i].second[k], 0.01);
  }
}

TEST(PdfMaskingWriter, RemovesTheValueAndKeepsItsNeighboursInPlace) {
  // Word and character spacing and a kerned array: the kept glyphs must not move, also
  // after a removed space.
  const std::string pdf = one_page_pdf(
      {.content =
           "BT /F1 12 Tf 2 Tw 0.5 Tc 72 700 Td [(Voir Jean Dup) -20 (ont habite) 80 ( Lyon.)] TJ "
           "ET BT /F2 11 Tf 72 680 Td (Martin encore) Tj ET"});
  const std::vector<PageChar> before = chars_of(pdf);
  const std::vector<Redaction> redactions = {redaction_of(before, "Jean Dupont")};
  const MaskedPdf out = masked(pdf, redactions);

  // The pieces on either side of the array's break are checked too, since a value cut in two could
  // survive in halves that a search for the whole would miss.
  expect_nothing_left(out.bytes, {"Jean", "Dupont", "Jean Dup", "ont habite"});
  const std::string text = pdftotext_of(out.bytes);
  EXPECT_NE(text.find("Voir"), std::string::npos) << text;
  EXPECT_NE(text.find("habite Lyon."), std::string::npos) << text;
  EXPECT_NE(text.find("Martin encore"), std::string::npos) << text;
  expect_kept_in_place(before, redactions, chars_of(out.bytes));
  // The page has two text objects, but the one that holds "Martin encore" loses nothing and is not
  // counted as rewritten.
  EXPECT_EQ(out.report, (ExportReport{.zones = 1, .text_objects_rewritten = 1}));
}

// What follows a text object whose glyphs all went, or a skip over dropped glyphs at the
// end of one, keeps its place, however the content moves the text line.
TEST(PdfMaskingWriter, TextAfterRemovedGlyphsKeepsItsPlace) {
  // Each content places later text by another rule. TD also sets the leading; ' and " move to the
  // next line before they draw, and " sets word and character spacing as well, so dropping such an
  // operator with its glyphs would lose those effects. BT goes back to the origin, so "Suite" does
  // not follow "Voir". In the last case Q undoes the leading of 20, so T* moves by nothing and
  // "Martin" stays at 650; a leading that leaked out would put it at 630.
  const char* const contents[] = {
      "BT 72 700 Td /F1 12 Tf (Jean Dupont) Tj ET BT 72 680 Td /F1 12 Tf (Dupont) Tj ET "
      "BT 72 660 Td /F1 12 Tf (Tel. : 0478621590) Tj ET",
      "BT /F1 12 Tf 72 700 Td [(Voir Dupont)] TJ ET BT /F1 12 Tf [(Suite)] TJ ET",
      "BT /F1 12 Tf 14 TL 72 700 Td (Dupont) Tj T* (Ligne deux) Tj ET",
      "BT /F1 12 Tf 72 700 TD (Dupont) Tj 0 -14 TD (Dupont) ' (Ligne trois) Tj ET",
      "BT /F1 12 Tf 14 TL 72 700 Td (Dupont) Tj 1 0.5 (Dupont) \" (Ligne trois) Tj ET",
      "BT /F1 12 Tf 1 0 0 1 72 700 Tm (Dupont) Tj ET BT /F1 12 Tf 72 680 Td (Martin) Tj ET",
      "q BT /F1 12 Tf 20 TL 72 700 Td (Dupont) Tj ET Q BT /F1 12 Tf 72 650 Td T* (Martin) Tj ET",
  };
  for (const char* content : contents) {
    SCOPED_TRACE(content);
    const std::string pdf = one_page_pdf({.content = content});
    const std::vector<PageChar> before = chars_of(pdf);
    // The value occurs more than once in some of these contents, so every occurrence is removed.
    const std::vector<Redaction> redactions = every_redaction_of(before, "Dupont");
    const MaskedPdf out = masked(pdf, redactions);
    expect_nothing_left(out.bytes, {"Dupont"});
    expect_kept_in_place(before, redactions, chars_of(out.bytes));
  }
}

// A simple one-byte font whose codes for plain letters equal their ASCII codes, so the strings in
// the contents can be read as they stand.
const std::string helvetica =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// A page whose content draws the form /Fm1 with `form` as its content, in a form that
// moves and scales what it draws.
std::string page_with_form(const std::string& page_content, const std::string& form) {
  testing::PdfFile file;
  const int font = file.add(helvetica);
  // The form brings its own /F1 in its own resources, so its text does not depend on the fonts of
  // the page.
  const int xobject = file.add_stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 300 100] /Matrix [1.5 0 0 1.5 20 -10] "
      "/Resources << /Font << /F1 " +
          std::to_string(font) + " 0 R >> >>",
      form);
  return one_page_pdf(file,
                      {.content = page_content,
                       .resources = "/XObject << /Fm1 " + std::to_string(xobject) + " 0 R >>"});
}

TEST(PdfMaskingWriter, RemovesAValueDrawnInsideAForm) {
  const std::string pdf = page_with_form(
      "BT /F1 12 Tf 72 720 Td (Avant le bloc) Tj ET q 1 0 0 1 50 400 cm /Fm1 Do Q "
      "BT /F1 12 Tf 72 300 Td (Apres le bloc) Tj ET",
      "BT /F1 10 Tf 5 50 Td (Client : Jean Dupont, Lyon) Tj ET");
  const std::vector<PageChar> before = chars_of(pdf);
  // The positions pass through two matrices. The text at (5, 50) in the form goes to (27.5, 65) by
  // the form's matrix and then to (77.5, 465) by the page's cm. The redaction is found in page
  // coordinates, but the glyphs have to be removed from the form's own content.
  const std::vector<Redaction> redactions = {redaction_of(before, "Dupont")};
  const MaskedPdf out = masked(pdf, redactions);

  expect_nothing_left(out.bytes, {"Dupont"});
  expect_kept_in_place(before, redactions, chars_of(out.bytes));
  EXPECT_EQ(out.report.text_objects_rewritten, 1u);
  EXPECT_TRUE(out.report.warnings.empty());
}

TEST(PdfMaskingWriter, RemovesAValueSplitOverTwoTextObjects) {
  // 116.688 is where "Jean Du" ends: its Helvetica widths add up to 3.724 times the font size,
  // 44.688 points at size 12, added to 72. The second object therefore continues the word without
  // a gap.
  const std::string pdf = one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (Jean Du) Tj ET BT /F1 "
                                                   "12 Tf 116.688 700 Td (pont habite) Tj ET"});
  const std::vector<PageChar> before = chars_of(pdf);
  // A precondition: if the reader saw two words here, the redaction would not span two text
  // objects and the test would check something else.
  ASSERT_NE(page_text_with_offsets(before).text.find("Dupont"), std::string::npos);
  const std::vector<Redaction> redactions = {redaction_of(before, "Dupont")};
  const MaskedPdf out = masked(pdf, redactions);

  expect_nothing_left(out.bytes, {"Dupont", "Du", "pont"});
  expect_kept_in_place(before, redactions, chars_of(out.bytes));
  // One value, but both objects lose glyphs, so both count.
  EXPECT_EQ(out.report.text_objects_rewritten, 2u);
}

TEST(PdfMaskingWriter, RemovesTwoValuesOfOneTextObjectAndKeepsWhatLiesBetween) {
  const std::string pdf = one_page_pdf(
      {.content = "BT /F1 12 Tf 72 700 Td (Jean Dupont et Marie Curie sont venus.) Tj ET"});
  const std::vector<PageChar> before = chars_of(pdf);
  const std::vector<Redaction> redactions = {redaction_of(before, "Dupont"),
                                             redaction_of(before, "Curie")};
  // The two ranges are cut from the same string, and " et Marie " between them must keep its place
  // although the glyphs before it are gone.
  const MaskedPdf out = masked(pdf, redactions);

  expect_nothing_left(out.bytes, {"Dupont", "Curie"});
  const std::string text = pdftotext_of(out.bytes);
  EXPECT_NE(text.find("et Marie"), std::string::npos) << text;
  EXPECT_NE(text.find("sont venus."), std::string::npos) << text;
  expect_kept_in_place(before, redactions, chars_of(out.bytes));
  // Zones count redactions and the other number counts text objects, so two values in one object
  // give 2 and 1.
  EXPECT_EQ(out.report, (ExportReport{.zones = 2, .text_objects_rewritten = 1}));
}

TEST(PdfMaskingWriter, RemovesInvisibleTextAndKeepsTheRestInvisible) {
  // A scan's hidden text layer: render mode 3.
  const std::string pdf =
      one_page_pdf({.content = "BT 3 Tr /F1 12 Tf 72 700 Td (Jean Dupont habite Lyon) Tj ET"});
  const MaskedPdf out = masked_values(pdf, {"Dupont"});
  expect_nothing_left(out.bytes, {"Dupont"});
  EXPECT_NE(pdftotext_of(out.bytes).find("habite Lyon"), std::string::npos);
  // The mode must still be in the content: kept glyphs written without it would appear in ink on
  // top of the scan.
  EXPECT_NE(qdf_of(out.bytes).find("3 Tr"), std::string::npos);
}

// Displayed geometry: masks land on the value whatever the rotation and the media box.
TEST(PdfMaskingWriter, MasksLieOverTheValueOnRotatedAndShiftedPages) {
  struct Case {
    const char* name;
    std::string media_box;
    std::string page_entries;
  };
  // The shifted box runs from (100, 100) to (712, 892), so it has the usual 612 × 792 size and a
  // different origin. A mask placed without subtracting that origin would miss the value by 100
  // points both ways.
  const Case cases[] = {
      {"shifted media box", "[100 100 712 892]", ""},
      {"rotated and shifted", "[100 100 712 892]", "/Rotate 90"},
      {"rotated", "[0 0 612 792]", "/Rotate 270"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf =
        one_page_pdf({.content = "BT /F1 14 Tf 180 600 Td (Jean Dupont habite Lyon) Tj ET",
                      .media_box = c.media_box,
                      .page_entries = c.page_entries});
    const std::vector<PageChar> before = chars_of(pdf);
    const Redaction redaction = redaction_of(before, "Dupont");
    const MaskedPdf out = masked(pdf, {redaction});
    expect_nothing_left(out.bytes, {"Dupont"});

    // The glyphs are gone, so the value's place is black only where a mask lies on it.
    const testing::StoredImage page = testing::rendered_page(out.bytes);
    // The share of near-black pixels in a box. Boxes count up from the bottom of the page and
    // pixel rows count down from the top, hence page.height minus the coordinate. Starting one
    // pixel in skips edges that are partly covered. A box without pixels answers 0, so it cannot
    // pass as masked.
    const auto dark_share = [&](const document::Box& box) {
      int dark = 0, all = 0;
      for (int x = static_cast<int>(box[0]) + 1; x < static_cast<int>(box[2]); ++x) {
        for (int y = page.height - static_cast<int>(box[3]) + 1;
             y < page.height - static_cast<int>(box[1]); ++y) {
          dark += page.pixel(x, y)[0] < 16 ? 1 : 0;
          all++;
        }
      }
      return all > 0 ? static_cast<double>(dark) / all : 0.0;
    };
    for (const SpanRect& line : span_rects(before, redaction.char_start, redaction.char_end)) {
      EXPECT_EQ(dark_share(line.box), 1.0);
    }
    // After "Dupont" come a space, "habite" and another space, eight characters, so "Lyon" is the
    // range from 8 to 12. Its own ink is dark too, which is why the limit is 0.6 and not zero.
    for (const SpanRect& line :
         span_rects(before, redaction.char_end + 8, redaction.char_end + 12)) {
      EXPECT_LT(dark_share(line.box), 0.6) << "Lyon stays readable";
    }
  }
}

TEST(PdfMaskingWriter, PseudonymisedLabelsStandInTheValuesPlace) {
  const std::string pdf = one_page_pdf(
      {.content = "BT /F1 12 Tf 72 700 Td (Rendez-vous avec Jean Dupont demain.) Tj ET"});
  const std::vector<PageChar> before = chars_of(pdf);
  const Redaction redaction = redaction_of(before, "Jean Dupont", "[PERSONNE_1]");
  const MaskedPdf out = masked(pdf, {redaction}, ExportMode::pseudonymiser);

  expect_nothing_left(out.bytes, {"Dupont"});
  // Finding the label between its neighbours in the extracted text shows that it is real text in
  // reading order, not just a drawing.
  EXPECT_NE(pdftotext_of(out.bytes).find("avec [PERSONNE_1] demain."), std::string::npos)
      << pdftotext_of(out.bytes);
  EXPECT_NE(qdf_of(out.bytes).find("0.9098 0.9255 0.9569 rg"), std::string::npos)
      << "label box colour";

  // The label starts at the first hidden character, at its size.
  const std::vector<PageChar> after = chars_of(out.bytes);
  const PageText text = page_text_with_offsets(after);
  const std::size_t at = text.text.find("[PERSONNE_1]");
  ASSERT_NE(at, std::string::npos);
  // Goes from a place in the text back to a character. offsets holds the text offset of each
  // character in order, so the index where `at` is found is also the index in `after`.
  const PageChar& bracket = after[static_cast<std::size_t>(
      std::find(text.offsets.begin(), text.offsets.end(), at) - text.offsets.begin())];
  const PageChar& first_hidden = before[redaction.char_start];
  EXPECT_NEAR((*bracket.origin)[0], (*first_hidden.origin)[0], 0.01);
  EXPECT_NEAR((*bracket.origin)[1], (*first_hidden.origin)[1], 0.01);
  // The source font is not bold, so this weight comes from the label's own font.
  EXPECT_TRUE(bracket.bold);
  // "[PERSONNE_1]" is wider than "Jean Dupont" at 12 points: it shrinks to fit.
  EXPECT_LT(bracket.font_size, 12);
  EXPECT_GT(bracket.font_size, 8);
}

TEST(PdfMaskingWriter, EveryAnnotationGoesAndIsCounted) {
  // The four annotations refer to one another: the comment points to its popup, and the form field
  // is at once a widget on the page and an entry of the catalog's form. Removing them from the
  // page alone would leave the field's value reachable through the catalog.
  testing::PdfFile file;
  const int popup = file.add("<< /Type /Annot /Subtype /Popup /Rect [300 600 400 700] >>");
  const int comment = file.add(
      "<< /Type /Annot /Subtype /Text /Rect [72 650 92 670] /Contents (Voir Jean Dupont) /Popup " +
      std::to_string(popup) + " 0 R >>");
  const int link = file.add(
      "<< /Type /Annot /Subtype /Link /Rect [72 700 200 712] /A << /S /URI /URI "
      "(https://exemple.fr/dupont-jean) >> >>");
  const int field = file.add(
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (nom) /V (Dupont) /Rect [72 500 272 520] >>");
  const std::string pdf = one_page_pdf(
      file,
      {.content = "BT /F1 12 Tf 72 700 Td (Dossier de M. Martin) Tj ET",
       .page_entries = "/Annots [" + std::to_string(comment) + " 0 R " + std::to_string(popup) +
                       " 0 R " + std::to_string(link) + " 0 R " + std::to_string(field) + " 0 R]",
       .catalog_entries = "/AcroForm << /Fields [" + std::to_string(field) + " 0 R] >>"});
  // No redaction is given, so the annotations go whether or not anything is masked on the page.
  const MaskedPdf out = masked(pdf, {});

  // Both spellings are searched because the link's address has the name in lower case.
  expect_nothing_left(out.bytes, {"Dupont", "dupont", "/Annots", "/AcroForm"});
  EXPECT_EQ(out.report, (ExportReport{.annotations_removed = 4}));
  EXPECT_NE(pdftotext_of(out.bytes).find("Dossier de M. Martin"), std::string::npos);
}

TEST(PdfMaskingWriter, NothingOfTheDocumentOutsideItsPagesSurvives) {
  testing::PdfFile file;
  // These numbers are taken before the objects are written, because the objects refer to one
  // another: the page names its parent, the pages object names the page, and the outline item
  // names both its outline and the page.
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int page = file.reserve();
  const int outlines = file.reserve();
  const int item = file.add("<< /Title (Dossier Dupont) /Parent " + std::to_string(outlines) +
                            " 0 R /Dest [" + std::to_string(page) + " 0 R /Fit] >>");
  file.set(outlines, "<< /Type /Outlines /First " + std::to_string(item) + " 0 R /Last " +
                         std::to_string(item) + " 0 R /Count 1 >>");
  // The same packet is used twice, once for the document and once for the page and its image, so
  // metadata has to go at every level and not just from the catalog.
  const std::string xmp =
      "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
      "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:creator>Jean Dupont</dc:creator>"
      "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
  const int metadata = file.add_stream("/Type /Metadata /Subtype /XML", xmp);
  const int page_metadata = file.add_stream("/Type /Metadata /Subtype /XML", xmp);
  const int attached = file.add_stream("/Type /EmbeddedFile", "Contrat de Jean Dupont");
  const int attachment = file.add("<< /Type /Filespec /F (dupont.txt) /EF << /F " +
                                  std::to_string(attached) + " 0 R >> >>");
  const int image = file.add_stream(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Metadata " +
          std::to_string(page_metadata) + " 0 R",
      std::string(1, '\x80'));
  const int font = file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // This form is listed in the page's resources but the content does not draw it. A copy that took
  // over the resources whole would bring its text along unseen.
  const int unused = file.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]",
                                     "BT /F1 9 Tf (Dupont cache) Tj ET");
  const int contents = file.add_stream("",
                                       "BT /F1 12 Tf 72 700 Td (Page sans donnee) Tj ET "
                                       "q 10 0 0 10 72 600 cm /Im1 Do Q");
  const int info = file.add("<< /Author (Jean Dupont) /Title (Dossier Dupont) >>");
  // The catalog gathers what lies outside the pages: the outline, the metadata, an attachment and
  // an action that runs on opening.
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R /Outlines " +
                        std::to_string(outlines) + " 0 R /Metadata " + std::to_string(metadata) +
                        " 0 R /Names << /EmbeddedFiles << /Names [(dupont.txt) " +
                        std::to_string(attachment) +
                        " 0 R] >> >> /OpenAction << /S /JavaScript /JS "
                        "(app.alert\\('Dupont'\\)) >> >>");
  file.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  file.set(
      page,
      "<< /Type /Page /Parent " + std::to_string(pages) +
          " 0 R /MediaBox [0 0 612 792] /Metadata " + std::to_string(page_metadata) +
          " 0 R /PieceInfo << /Zephane << /Private (Dupont) >> >> /Resources << /Font << /F1 " +
          std::to_string(font) + " 0 R >> /XObject << /Im1 " + std::to_string(image) +
          " 0 R /Unused " + std::to_string(unused) + " 0 R >> >> /Contents " +
          std::to_string(contents) + " 0 R >>");
  const std::string pdf = file.bytes(catalog, "/Info " + std::to_string(info) + " 0 R");
  // Confirms that the name can be read in the source once it is unpacked. Without it, the checks
  // for absence below could pass just because nothing was there to find.
  ASSERT_NE(qdf_of(pdf).find("Dupont"), std::string::npos);

  const MaskedPdf out = masked(pdf, {});
  // The key names are searched as well as the value, so an entry that stayed behind without the
  // name in it would also be noticed.
  expect_nothing_left(out.bytes, {"Dupont", "/Outlines", "/Metadata", "/EmbeddedFile", "/Info",
                                  "/PieceInfo", "/OpenAction", "/JavaScript"});
  EXPECT_NE(pdftotext_of(out.bytes).find("Page sans donnee"), std::string::npos);
  EXPECT_EQ(out.bytes.substr(0, 8), "%PDF-1.7");
}

// A redaction placed by its box alone: the character range is left as it is by default, since
// recognised text has no glyphs in the page's content.
Redaction ocr_redaction(const document::Box& box, std::optional<std::string> label = std::nullopt) {
  Redaction redaction;
  redaction.boxes = {box};
  redaction.label = std::move(label);
  return redaction;
}

// Images are repainted through the inverse of the matrix that draws them, wherever that
// is. The image is 100 × 50 grey pixels drawn 200 × 100 points wide and high from
// (80, 540), turned as each case says; the mask covers (100, 560) to (140, 600).
TEST(PdfMaskingWriter, RepaintsThePixelsUnderTheMaskWhereverTheImageIsDrawn) {
  struct Pixel {
    int col, row;
  };
  struct Case {
    const char* name;
    std::string content;
    std::vector<Pixel> black;
    std::vector<Pixel> kept;
  };
  // One byte a pixel, 0xC8 or 200: far from black, and the value expected back wherever nothing
  // was painted.
  const std::string grey(100 * 50, '\xC8');
  // Upright, a pixel covers 2 × 2 points, so the mask spans columns 10 to 29 and rows 20 to 39,
  // counted from the top; one more pixel on each side must be black, hence (9, 19) and (30, 40).
  // Flipped, rows count from the bottom edge, which gives 9 to 30. Turned, a column covers 1 point
  // of height and a row 4 points of width, so the mask with its margin is columns 19 to 60 and
  // rows 4 to 15. The kept pixels lie just outside these limits or well away from them.
  const Case cases[] = {
      {"upright in a form",
       "q 1 0 0 1 50 500 cm /Fm1 Do Q",
       {{9, 19}, {30, 40}, {20, 30}},
       {{8, 30}, {31, 30}, {20, 18}, {20, 41}}},
      {"flipped (d < 0)",
       "q 200 0 0 -100 80 640 cm /Im1 Do Q",
       {{9, 9}, {30, 30}, {20, 12}},
       {{20, 35}, {20, 8}, {50, 20}}},
      {"turned a quarter",
       "q 0 100 -200 0 280 540 cm /Im1 Do Q",
       {{19, 4}, {60, 15}, {40, 10}},
       {{40, 30}, {10, 10}, {61, 10}}},
      {"inline",
       "q 200 0 0 100 80 540 cm BI /W 100 /H 50 /CS /G /BPC 8 ID " + grey + " EI Q",
       {{20, 30}},
       {{50, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PdfFile file;
    const int image = file.add_stream(
        "/Type /XObject /Subtype /Image /Width 100 /Height 50 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8",
        grey);
    // The form's matrix moves by (30, 40) and the page's cm by (50, 500), which together give the
    // (80, 540) of the other cases.
    const int form = file.add_stream(
        "/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Matrix [1 0 0 1 30 40] /Resources << "
        "/XObject << /Im1 " +
            std::to_string(image) + " 0 R >> >>",
        "q 200 0 0 100 0 0 cm /Im1 Do Q");
    const std::string pdf =
        one_page_pdf(file, {.content = c.content,
                            .resources = "/XObject << /Im1 " + std::to_string(image) +
                                         " 0 R /Fm1 " + std::to_string(form) + " 0 R >>"});
    const MaskedPdf out = masked(pdf, {ocr_redaction({100, 560, 140, 600})});
    EXPECT_EQ(out.report, (ExportReport{.zones = 1, .images_modified = 1}));

    const std::vector<testing::StoredImage> images = testing::stored_images(out.bytes);
    // The source image must not stay beside its repainted copy, where its pixels could still be
    // extracted.
    ASSERT_EQ(images.size(), 1u) << "the original image is gone";
    // The image keeps its resolution, so the pixel positions of the cases are valid in the result.
    ASSERT_EQ(images[0].width, 100);
    ASSERT_EQ(images[0].height, 50);
    for (const Pixel& p : c.black)
      EXPECT_EQ(images[0].pixel(p.col, p.row)[0], 0) << p.col << ", " << p.row;
    for (const Pixel& p : c.kept)
      EXPECT_EQ(images[0].pixel(p.col, p.row)[0], 200) << p.col << ", " << p.row;
  }
}

// A scanned page: text only as pixels, found by OCR, masked by the OCR's boxes.
TEST(PdfMaskingWriter, MasksAScannedPageByItsOcrBoxes) {
  const std::string text_page =
      one_page_pdf({.content = "BT /F1 30 Tf 60 600 Td (Jean Dupont habite Lyon.) Tj ET"});
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), text_page);
  ASSERT_TRUE(document);
  // One pixel to the point: a box measured on the text page then fits the scan without conversion.
  const Result<image::RgbaImage> picture = document->render(0, 612, 792);
  ASSERT_TRUE(picture);
  image::RgbImage rgb{picture->width, picture->height, {}};
  // The renderer gives four bytes a pixel and the scan takes three, so the alpha byte is passed
  // over.
  for (std::size_t i = 0; i < picture->pixels.size(); i += 4) {
    rgb.pixels.insert(rgb.pixels.end(), picture->pixels.begin() + i,
                      picture->pixels.begin() + i + 3);
  }
  const Result<std::string> scan = shared_engine().image_document(rgb, {612, 792}, {612, 792});
  ASSERT_TRUE(scan) << scan.error();
  // A precondition: if OCR could not read the name before masking, its absence afterwards would
  // prove nothing.
  ASSERT_NE(testing::ocr_of(testing::stored_images(*scan).at(0)).find("Dupont"), std::string::npos);

  const std::vector<PageChar> chars = chars_of(text_page);
  // The place comes from the text page, whose characters have exact boxes. It stands for what OCR
  // would report and keeps the mask free of recognition errors.
  const Redaction located = redaction_of(chars, "Dupont");
  const document::Box box = span_rects(chars, located.char_start, located.char_end).at(0).box;
  const MaskedPdf out =
      masked(*scan, {ocr_redaction(box, "[PERSONNE_1]")}, ExportMode::pseudonymiser);
  // There is no text object to rewrite on a scan, so the image is the one thing counted besides
  // the zone.
  EXPECT_EQ(out.report, (ExportReport{.zones = 1, .images_modified = 1}));

  const testing::StoredImage image = testing::stored_images(out.bytes).at(0);
  const std::string read_in_image = testing::ocr_of(image);
  // The stored image is read apart from the page: a mask merely drawn on top would hide the name
  // in the rendering and leave it in these pixels.
  EXPECT_EQ(read_in_image.find("Dupont"), std::string::npos) << read_in_image;
  EXPECT_NE(read_in_image.find("Lyon"), std::string::npos) << read_in_image;
  const testing::StoredImage page = testing::rendered_page(out.bytes);
  const std::string read_on_page = testing::ocr_of(page);
  EXPECT_EQ(read_on_page.find("Dupont"), std::string::npos) << read_on_page;
  // The label is written as text over the picture, so a text extractor finds it although the page
  // had no text before.
  EXPECT_NE(pdftotext_of(out.bytes).find("[PERSONNE_1]"), std::string::npos);
}

// Text in a tiling pattern shows in every cell of what the pattern fills: the text layer
// reads it in the cell nearest the middle of that area, through the pattern's matrix, and
// the rewriting removes it from the pattern, so it goes from every cell. Glyph numbers
// drift apart after a pattern, and the glyphs that follow are found by character and place.
TEST(PdfMaskingWriter, TextInATilingPatternIsPlacedWhereItShowsAndRemoved) {
  struct Case {
    const char* name;
    std::string matrix;
    std::string fill;  // x y width height of the filled rectangle
  };
  // In the first case the cells start at the page's origin, so the rectangle from (50, 650) to
  // (110, 670) cuts across four of them. In the second the cells start at the rectangle's corner
  // and fill it with 5 × 5 whole ones.
  const Case cases[] = {
      {"pattern at the page's origin", "", "50 650 60 20"},
      {"pattern moved by its matrix", "/Matrix [1 0 0 1 50 650]", "50 650 300 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PdfFile file;
    const int font = file.add(helvetica);
    // The steps equal the sides of the cell, 60 and 20, so the cells touch without gaps. The
    // pattern has its own font resources, like a form.
    const int pattern = file.add_stream(
        "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 60 20] /XStep 60 "
        "/YStep 20 " +
            c.matrix + " /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
        "BT /F1 8 Tf 2 6 Td (Motif) Tj ET");
    // "0 g" sets the fill back to black after the rectangle; otherwise the line of text would
    // itself be filled with the pattern.
    const std::string pdf = one_page_pdf(
        file, {.content = "/Pattern cs /P1 scn " + c.fill +
                          " re f 0 g BT /F1 14 Tf 72 600 Td (Jean Dupont habite Lyon) Tj ET",
               .resources = "/Pattern << /P1 " + std::to_string(pattern) + " 0 R >>"});
    const std::vector<PageChar> chars = chars_of(pdf);
    ASSERT_EQ(page_text_with_offsets(chars).text.find("Motif"), 0u);
    float x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(c.fill.c_str(), "%f %f %f %f", &x, &y, &width, &height), 4);
    // Read in the cells it is drawn in, one of them inside what it fills; never at the
    // pattern's origin.
    const std::vector<Redaction> motifs = every_redaction_of(chars, "Motif");
    bool shows = false;
    for (const Redaction& motif : motifs) {
      const document::Box& box = *chars[motif.char_start].box;
      // The word sits 6 points above the bottom of its cell, so a reading that ignored where the
      // pattern shows would lie near the foot of the page.
      EXPECT_GT(box[1], 600) << "read at the pattern's origin";
      const float middle_x = (box[0] + box[2]) / 2, middle_y = (box[1] + box[3]) / 2;
      // The middle of the first letter must be strictly inside the rectangle. One such reading is
      // enough, since others may be in cells that the rectangle only touches.
      shows =
          shows || (middle_x > x && middle_x < x + width && middle_y > y && middle_y < y + height);
    }
    EXPECT_TRUE(shows) << "no reading where the pattern fills";

    const MaskedPdf dupont = masked(pdf, {redaction_of(chars, "Dupont")});
    expect_nothing_left(dupont.bytes, {"Dupont"});
    // The page's glyphs after the pattern were found without doubt: no warning, and just the
    // page's own text object rewritten.
    EXPECT_TRUE(dupont.report.warnings.empty());
    EXPECT_EQ(dupont.report.text_objects_rewritten, 1u);

    const MaskedPdf motif = masked(pdf, motifs);
    expect_nothing_left(motif.bytes, {"Motif"});
    EXPECT_TRUE(motif.report.warnings.empty());
    // The count follows the readings, so it equals the number of redactions even though they come
    // from one pattern.
    EXPECT_EQ(motif.report.text_objects_rewritten, motifs.size());
    EXPECT_NE(pdftotext_of(motif.bytes).find("Jean Dupont habite Lyon"), std::string::npos);
  }
}

// A layer the source hides, by its state or by its usage, stays hidden in the copy; its
// text is read and treated like any other.
TEST(PdfMaskingWriter, HiddenLayersStayHidden) {
  testing::PdfFile file;
  // Two ways of hiding a layer: the first is listed as off in the default configuration, the
  // second is on there but has a view state of off, which the /AS entry applies when the document
  // is viewed.
  const std::string off =
      std::to_string(file.add("<< /Type /OCG /Name (Calque masqué) >>")) + " 0 R";
  const std::string viewed_off =
      std::to_string(
          file.add("<< /Type /OCG /Name (Brouillon) /Usage << /View << /ViewState /OFF >> >> >>")) +
      " 0 R";
  const std::string pdf = one_page_pdf(
      file, {.content = "/OC /oc1 BDC BT /F1 12 Tf 72 700 Td (Secret Dupont) Tj ET EMC "
                        "/OC /oc2 BDC BT /F1 12 Tf 72 650 Td (Brouillon) Tj ET EMC "
                        "BT /F1 12 Tf 72 600 Td (Vu par Jean Dupont) Tj ET",
             .resources = "/Properties << /oc1 " + off + " /oc2 " + viewed_off + " >>",
             .catalog_entries = "/OCProperties << /OCGs [" + off + " " + viewed_off +
                                "] /D << /OFF [" + off + "] /AS [<< /Event /View /OCGs [" +
                                viewed_off + "] /Category [/View] >>] >> >>"});
  // The name occurs in the first hidden layer and in the visible line; both are taken out.
  const MaskedPdf out = masked(pdf, every_redaction_of(chars_of(pdf), "Dupont"));
  expect_nothing_left(out.bytes, {"Dupont"});

  const std::string shown = testing::mutool_text_of(out.bytes);
  EXPECT_NE(shown.find("Vu par Jean"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Secret"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Brouillon"), std::string::npos) << shown;
  // One pixel a point, in a rendering of another maker (which leaves usages aside): the
  // line hidden by its state stays white left of its mask, the visible one is inked.
  const testing::StoredImage page = testing::rendered_page(out.bytes);
  ASSERT_EQ(page.width, 612);
  // The darkest value in a strip at the start of a line, from 10 pixels above the baseline to 2
  // below. Columns 72 to 103 hold the first word or words and end before "Dupont", so the black
  // mask does not enter into it.
  const auto darkest_line = [&](int baseline) {
    int darkest = 255;
    for (int y = 792 - baseline - 10; y < 792 - baseline + 2; ++y) {
      for (int x = 72; x < 104; ++x) darkest = std::min<int>(darkest, page.pixel(x, y)[0]);
    }
    return darkest;
  };
  EXPECT_EQ(darkest_line(700), 255);
  EXPECT_LT(darkest_line(600), 128);
}

// An inline image in a colour space of its own (indexed here) cannot be written back
// inline: it comes out as an image object, with its colours, repainted or not.
TEST(PdfMaskingWriter, InlineImagesInOtherColourSpacesAreKept) {
  // Both pixels of each image use entry 1 of the palette, which is green. If the palette were lost
  // or its entries swapped, the colours checked below would differ.
  const std::string pdf = one_page_pdf(
      {.content = std::string("q 100 0 0 100 200 400 cm BI /W 2 /H 1 /BPC 8 /CS [/I /RGB 1 "
                              "<FF0000 00FF00>] ID\n\x01\x01\nEI Q "
                              "q 100 0 0 100 350 400 cm BI /W 2 /H 1 /BPC 8 /CS [/I /RGB 1 "
                              "<FF0000 00FF00>] ID\n\x01\x01\nEI Q "
                              "BT /F1 12 Tf 72 700 Td (Jean Dupont) Tj ET")});
  std::vector<Redaction> redactions = {redaction_of(chars_of(pdf), "Dupont")};
  Redaction zone;
  // The zone lies within the second image, which covers 350 to 450 across and 400 to 500 up.
  zone.area = document::Box{360, 410, 380, 430};
  redactions.push_back(zone);
  const MaskedPdf out = masked(pdf, redactions);
  expect_nothing_left(out.bytes, {"Dupont"});
  // The first image also changes form, but nothing is painted on it, so it is not counted.
  EXPECT_EQ(out.report.images_modified, 1u);

  const testing::StoredImage page = testing::rendered_page(out.bytes);
  ASSERT_EQ(page.width, 612);
  const unsigned char* kept = page.pixel(250, 792 - 450);
  EXPECT_LT(kept[0], 64);
  EXPECT_GT(kept[1], 192) << "the untouched image keeps its colours";
  const unsigned char* repainted = page.pixel(370, 792 - 420);
  EXPECT_LT(repainted[0] + repainted[1] + repainted[2], 64);
  // The image is two pixels wide, each drawn 50 points wide. x = 420 falls in the right one, while
  // the zone from 360 to 380 lies in the left one.
  const unsigned char* beside = page.pixel(420, 792 - 450);
  EXPECT_GT(beside[1], 192) << "the repainted image keeps its colours outside the zone";
}

TEST(PdfMaskingWriter, MarkedContentLosesTheTextsItStandsFor) {
  const std::string pdf =
      one_page_pdf({.content = "/Span << /ActualText (Jean Dupont) >> BDC BT /F1 12 Tf 72 700 Td "
                               "(Jean Dupont) Tj ET EMC "
                               "/Figure << /Alt (Photo de Jean Dupont) >> BDC EMC"});
  const MaskedPdf out = masked_values(pdf, {"Dupont"});
  // The keys go along with their texts, also from the /Figure sequence that draws nothing. Such a
  // text repeats the value without being a glyph, so removing glyphs would not reach it.
  expect_nothing_left(out.bytes, {"Dupont", "/ActualText", "/Alt"});
  // The glyphs of the first name were not redacted and stay readable without the replacement text.
  EXPECT_NE(pdftotext_of(out.bytes).find("Jean"), std::string::npos);
}

TEST(PdfMaskingWriter, FailuresGiveTheirMessages) {
  const std::filesystem::path fixtures = std::filesystem::path(ZEPHANE_FIXTURES) / "pdf";
  const std::string protected_pdf = testing::read_file(fixtures / "password-protected.pdf");
  EXPECT_EQ(write_masked_pdf(shared_engine(), protected_pdf, {}, ExportMode::masquer).error(),
            "Ce PDF est protégé par un mot de passe.");
  EXPECT_TRUE(write_masked_pdf(shared_engine(), "pas un PDF", {}, ExportMode::masquer)
                  .error()
                  .starts_with("PDF illisible : "));

  // A well-formed document with an empty page list opens without error, so the failure appears one
  // step later, when the pages are copied.
  testing::PdfFile file;
  const int pages = file.add("<< /Type /Pages /Kids [] /Count 0 >>");
  const std::string no_pages =
      file.bytes(file.add("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>"));
  EXPECT_TRUE(write_masked_pdf(shared_engine(), no_pages, {}, ExportMode::masquer)
                  .error()
                  .starts_with("Copie des pages : "));
}

TEST(PdfMaskingWriter, RedactionsOfPagesTheDocumentLacksAreIgnored) {
  const std::string pdf = one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (Jean Dupont) Tj ET"});
  Redaction elsewhere = redaction_of(chars_of(pdf), "Dupont");
  // The character range is valid for the first page, so applying it without looking at the page
  // number would remove the name there. The empty report shows that such a redaction is not
  // counted as a zone either.
  elsewhere.page = 3;
  const MaskedPdf out = masked(pdf, {elsewhere});
  EXPECT_EQ(out.report, ExportReport{});
  EXPECT_NE(pdftotext_of(out.bytes).find("Jean Dupont"), std::string::npos);
}

}  // namespace
}  // namespace zephane::pdf
