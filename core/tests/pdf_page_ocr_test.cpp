/*
 * Tests the path from a scanned page to text: the size a page is rendered at, the order of
 * recognised lines, the sharing of word boxes among letters, the reading by regions, and the calls
 * that run the recogniser on real PDFs. The first tests build recognised words by hand, so they
 * check layout arithmetic without recognition; the later ones build small PDFs in memory and open
 * them with one shared engine. That engine holds a cache of readings keyed by document hash and
 * page number. Tests look into it to tell a page never recognised from one recognised as empty, so
 * documents with identical bytes share entries within a process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pdf/ocr/ocr_layout.h"
#include "pdf/ocr/ocr_regions.h"
#include "scan_test_support.h"
#include "zephane/pdf/page_ocr.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using testing::one_page_pdf;
using testing::PageParts;
using testing::shared_engine;

// Edges are fractions of the page, counted from its left and bottom. The argument order is left,
// bottom, right, top, the same as in a PDF box, so swapping two floats compiles and silently moves
// the word.
ScannedWord word(std::string text, float left, float bottom, float right, float top) {
  return {std::move(text), left, bottom, right, top};
}

// One word stands for the whole line, 0.1 wide and 0.02 high. Since the height is constant,
// comparing tops or bottoms gives the same order in the tests below.
ScannedLine line_at(std::string first, float top, float left) {
  return {{word(std::move(first), left, top - 0.02f, left + 0.1f, top)}};
}

// Names each line by its first word; front() requires that no line be empty.
std::vector<std::string> first_words(const std::vector<ScannedLine>& lines) {
  std::vector<std::string> words;
  for (const ScannedLine& line : lines) words.push_back(line.words.front().text);
  return words;
}

// Characters added between words are shown in angle brackets, so one string comparison checks both
// the text and which characters were generated.
std::string texts(const std::vector<PageChar>& chars) {
  std::string out;
  for (const PageChar& c : chars) out += c.generated ? "<" + c.text + ">" : c.text;
  return out;
}

TEST(OcrRenderSize, TwoHundredFiftyPixelsAnInchWithinTwelveHundredAndThreeThousandWide) {
  struct Case {
    float width, height;
    float pixels_wide, pixels_high;
  };
  // The width is cut to a whole pixel first and the height follows from that width: 595 × 250 / 72
  // gives 2065, then 842 × 2065 / 595 gives 2922, where scaling the height on its own would give
  // 2923. A width of 200 would give 694 and is raised to 1200; 1000 would give 3472 and is lowered
  // to 3000. The height has no limit here: 5000 points become 20000 pixels, which the recognition
  // itself refuses.
  const std::vector<Case> cases = {
      {595, 842, 2065, 2922},   {612, 792, 2125, 2750}, {200, 300, 1200, 1800},
      {1000, 1000, 3000, 3000}, {480, 640, 1666, 2221}, {300, 5000, 1200, 20000},
  };
  for (const Case& c : cases) {
    const std::optional<RenderSize> size = ocr_render_size(c.width, c.height);
    ASSERT_TRUE(size) << c.width;
    EXPECT_EQ(size->width, c.pixels_wide) << c.width << " × " << c.height;
    EXPECT_EQ(size->height, c.pixels_high) << c.width << " × " << c.height;
  }
  // A side of zero or of infinite length gives no size at all rather than a clamped one.
  EXPECT_FALSE(ocr_render_size(0, 842));
  EXPECT_FALSE(ocr_render_size(595, std::numeric_limits<float>::infinity()));
}

TEST(OcrReadingOrder, LinesWithinHalfAPercentOfTheHeightGoLeftToRight) {
  // 0.004 apart: one band, so by left edge whichever is higher.
  EXPECT_EQ(first_words(in_reading_order(
                {line_at("droite", 0.504f, 0.6f), line_at("gauche", 0.500f, 0.1f)})),
            (std::vector<std::string>{"gauche", "droite"}));
  // 0.006 apart: the higher first, whatever the left edges.
  EXPECT_EQ(
      first_words(in_reading_order({line_at("bas", 0.500f, 0.1f), line_at("haut", 0.506f, 0.6f)})),
      (std::vector<std::string>{"haut", "bas"}));
}

TEST(OcrReadingOrder, IsTheSameWhateverOrderTheEngineGaveTheLines) {
  // Each line within the tolerance of the next, but the first and last beyond it: a
  // pairwise rule would not be transitive here.
  std::vector<ScannedLine> lines = {line_at("a", 0.500f, 0.7f), line_at("b", 0.496f, 0.4f),
                                    line_at("c", 0.492f, 0.1f), line_at("d", 0.300f, 0.5f),
                                    line_at("e", std::numeric_limits<float>::quiet_NaN(), 0.0f)};
  // A band is measured from its highest line: b is 0.004 below a and joins it, c is 0.008 below a
  // and starts another. Within the first band b comes before a by left edge. The line whose top is
  // not a number goes last; compared naively, it would break the strict ordering a sort needs.
  const std::vector<std::string> expected = {"b", "a", "c", "d", "e"};
  // The indices start sorted because next_permutation stops after the last permutation in lexical
  // order; from here it goes through all 120.
  std::vector<std::size_t> order = {0, 1, 2, 3, 4};
  do {
    std::vector<ScannedLine> shuffled;
    for (const std::size_t i : order) shuffled.push_back(lines[i]);
    EXPECT_EQ(first_words(in_reading_order(shuffled)), expected);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(OcrCharacters, WordsShareTheirBoxByWeightWithGeneratedSeparators) {
  const std::vector<ScannedLine> lines = {
      {{word("Mil", 0.1f, 0.8f, 0.4f, 0.9f), word("à", 0.5f, 0.8f, 0.55f, 0.9f)}},
      {{word("deux", 0.1f, 0.6f, 0.3f, 0.7f), word("mots", 0.4f, 0.6f, 0.6f, 0.7f)}},
      {{word("trois", 0.1f, 0.4f, 0.3f, 0.5f), word("fin", 0.4f, 0.4f, 0.5f, 0.5f)}},
  };
  const std::vector<PageChar> chars = ocr_characters(lines, 200, 100);
  // Words are separated by one generated space and lines by a generated \r and \n, with nothing
  // after the last line. The indices used below count these: chars[3] is the space and chars[4] is
  // "à".
  EXPECT_EQ(texts(chars), "Mil< >à<\r><\n>deux< >mots<\r><\n>trois< >fin");

  // M, i and l weigh 1.4, 0.35 and 0.35: M takes two thirds of the word's 60 points.
  const PageChar& m = chars[0];
  ASSERT_TRUE(m.box && m.origin);
  EXPECT_NEAR((*m.box)[0], 20, 1e-4);
  EXPECT_NEAR((*m.box)[2], 60, 1e-4);
  EXPECT_NEAR((*m.box)[1], 80, 1e-4);
  EXPECT_NEAR((*m.box)[3], 90, 1e-4);
  // The i takes 0.35 / 2.1 of 60 points, which is 10, and so runs from 60 to 70.
  EXPECT_NEAR((*chars[1].box)[2], 70, 1e-4);
  EXPECT_EQ((*chars[2].box)[2], 80);  // the last letter ends on the word's edge
  // The origin is the lower left corner of the letter's box.
  EXPECT_EQ((*m.origin)[0], (*m.box)[0]);
  EXPECT_EQ((*m.origin)[1], (*m.box)[1]);
  // The word is 10 points high and the font size comes out as eight tenths of that.
  EXPECT_NEAR(m.font_size, 8, 1e-4);
  EXPECT_FALSE(m.generated || m.bold || m.italic || m.serif || m.glyph);

  // A one-letter word's box is the word's.
  const PageChar& a = chars[4];
  EXPECT_EQ(a.text, "à");
  EXPECT_EQ(*a.box, (document::Box{100, 80, 110, 90}));

  for (const PageChar& c : chars) {
    // A generated character has no place on the page, so code that reads boxes must test for one
    // before using it.
    if (!c.generated) continue;
    EXPECT_FALSE(c.box || c.origin);
    EXPECT_EQ(c.font_size, 0);
  }
}

TEST(OcrCharacters, AWordOfManyWideLettersNeverSpillsOverItsBox) {
  const std::vector<PageChar> chars =
      ocr_characters({{{word("WWWWWWWWWWMMMMMMMMMM", 0.1f, 0.1f, 0.11f, 0.2f)}}}, 1000, 1000);
  ASSERT_EQ(chars.size(), 20u);
  EXPECT_EQ((*chars.front().box)[0], 100);
  EXPECT_EQ((*chars.back().box)[2], 110);
  for (std::size_t i = 1; i < chars.size(); ++i) {
    // Each letter starts where the previous one ends, so there are neither gaps nor overlaps for
    // later steps to take for spaces.
    EXPECT_FLOAT_EQ((*chars[i].box)[0], (*chars[i - 1].box)[2]);
  }
}

// A recognised word on a page of 600 × 800 points, from x0 to x1 on a baseline, ten points
// high as a word of ten-point letters is.
ScannedWord word_on(std::string text, float x0, float baseline, float x1) {
  // The divisions turn points into page fractions; ocr_characters, called below with the same 600
  // × 800, turns them back.
  return word(std::move(text), x0 / 600, baseline / 800, x1 / 600, (baseline + 7.5f) / 800);
}

// The words of a page read by OCR are read as the text layer reads a page's: a recognised line
// that runs over a table's cells is cut at their border, a cell is read whole before the next
// one of its row, its lines wrapping where the next word would have passed the border, and a
// border recognised as "|" is left out; lines ended by the writer keep their ends; a space
// recognised by an e-mail's "@" is none.
TEST(OcrRegions, EachRegionOfTheRecognisedWordsReadsWhole) {
  // A cell's borders: down x = 70, 156.5 and 240, across y = 666 and 712.
  const std::vector<document::Box> table = {{70, 666, 70.75f, 712},
                                            {156.5f, 666, 157.25f, 712},
                                            {240, 666, 240.75f, 712},
                                            {70, 712, 241, 712.75f},
                                            {70, 666, 241, 666.75f}};
  struct Case {
    std::vector<ScannedLine> lines;
    std::vector<document::Box> rules;
    std::string text;
  };
  // In the first case "Marie-" ends at 118 and "Christine" is 44 wide: it would reach 162, past
  // the border at 156.5, so the line wraps and the hyphen joins the two without a space. "Bras"
  // would also pass the border after "Le", but is joined with a space. The second case has no
  // borders, so its short lines stay apart. The third has no borders either, but the wide gap from
  // 194 to 252 makes two columns, the left one read whole first.
  const Case cases[] = {
      {{{{word_on("Dr", 73, 700, 84), word_on("Marie-", 88, 700, 118),
          word_on("mc.lebras@hopit", 161, 700, 236)}},
        {{word_on("Christine", 73, 688, 117), word_on("Le", 122, 688, 134),
          word_on("|", 156, 688, 158), word_on("al-morlaix.fr", 161, 688, 213)}},
        {{word_on("Bras", 73, 676, 94)}}},
       table,
       "Dr Marie-Christine Le Bras\r\nmc.lebras@hopital-morlaix.fr"},
      {{{{word_on("Madame", 73, 700, 113), word_on("Agnès", 117, 700, 146),
          word_on("Morel", 150, 700, 177)}},
        {{word_on("Direction", 73, 688, 117), word_on("juridique", 121, 688, 163)}}},
       {},
       "Madame Agnès Morel\r\nDirection juridique"},
      {{{{word_on("Le", 72, 700, 83), word_on("preneur", 87, 700, 125), word_on(":", 129, 700, 131),
          word_on("Hugo", 135, 700, 160), word_on("Lenoir", 164, 700, 194),
          word_on("Quimper,", 252, 700, 296), word_on("le", 300, 700, 308),
          word_on("2", 312, 700, 317), word_on("juin", 321, 700, 338)}},
        {{word_on("Le", 72, 686, 83), word_on("bailleur", 87, 686, 124),
          word_on(":", 128, 686, 130), word_on("Soizic", 134, 686, 162),
          word_on("Riou", 166, 686, 187), word_on("Brest,", 252, 686, 280),
          word_on("le", 284, 686, 292), word_on("3", 296, 686, 301),
          word_on("juin", 305, 686, 322)}}},
       {},
       "Le preneur : Hugo Lenoir\r\nLe bailleur : Soizic Riou\r\nQuimper, le 2 juin\r\nBrest, le "
       "3 juin"},
      // An e-mail cut after its dot in its cell, read with a space before its "@".
      {{{{word_on("Mme", 73, 700, 94), word_on("Guillou", 98, 700, 131),
          word_on("armelle.", 161, 700, 196)}},
        {{word_on("kermarrec", 161, 688, 208), word_on("@exemple.fr", 211, 688, 237)}}},
       table,
       "Mme Guillou\r\narmelle.kermarrec@exemple.fr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The rules are passed in the points of the page, like the boxes that ocr_characters makes, so
    // both must use the same page size.
    const Result<std::vector<PageChar>> read =
        read_in_regions(shared_engine(), ocr_characters(c.lines, 600, 800), c.rules);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(page_text_with_offsets(*read).text, c.text);
  }
}

TEST(OcrCharWeight, NarrowSlimWideCapitalAndOther) {
  const std::vector<std::pair<char32_t, float>> cases = {
      {U'i', 0.35f},     {U'l', 0.35f}, {U'I', 0.35f}, {U'.', 0.35f}, {U'\u2019', 0.35f},
      {U'|', 0.35f},     {U'-', 0.6f},  {U'1', 0.6f},  {U't', 0.6f},  {U'M', 1.4f},
      {U'w', 1.4f},      {U'@', 1.4f},  {U'A', 1.2f},  {U'É', 1.2f},  {U'Ç', 1.2f},
      {U'a', 1.0f},      {U'é', 1.0f},  {U'2', 1.0f},  {U' ', 1.0f},  {U'}', 1.0f},
      {U'\u00BF', 1.0f},
  };
  for (const auto& [c, weight] : cases) {
    // The cast prints the code point as a number, since a char32_t cannot be written to a narrow
    // stream in C++20.
    EXPECT_EQ(ocr_char_weight(c), weight) << static_cast<std::uint32_t>(c);
  }
}

// A page with a small white picture and, drawn over it, `text` (PDF string syntax).
std::string picture_page(const std::string& media_box, const std::string& text) {
  PageParts parts;
  parts.media_box = media_box;
  parts.content = "q 100 0 0 100 0 0 cm /Im0 Do Q";
  // The text goes between the parentheses as it is, so a parenthesis or backslash in it must
  // already be escaped. An empty text leaves out the whole text object, which differs from a page
  // showing one space.
  if (!text.empty()) parts.content += " BT /F1 12 Tf 20 20 Td (" + text + ") Tj ET";
  testing::PdfFile file;
  // The picture must be added before the resources are written, because they refer to it by its
  // object number. Its data is 2 × 2 pixels of one byte each.
  const int image = file.add_stream(
      "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8",
      std::string(4, '\xff'));
  parts.resources = "/XObject << /Im0 " + std::to_string(image) + " 0 R >>";
  return one_page_pdf(file, parts);
}

// The hash comes from the same bytes as the document, so a test can find the cache entry by
// hashing its own copy of the PDF.
Result<PageLayer> layer_of(const std::string& pdf) {
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), pdf);
  if (!document) return fail(document.error());
  return page_text_layer(shared_engine(), document_hash(pdf), *document, 0);
}

TEST(PageTextLayer, APageThatDrawsNothingIsNotReadByOcr) {
  const std::string pdf = one_page_pdf(PageParts{});
  const Result<PageLayer> layer = layer_of(pdf);
  ASSERT_TRUE(layer) << layer.error();
  EXPECT_FALSE(layer->ocr);
  EXPECT_TRUE(layer->chars.empty());
  // No entry, as opposed to an empty one, shows that recognition did not run.
  EXPECT_FALSE(shared_engine().ocr_cache().lookup(document_hash(pdf), 0));
}

TEST(PageTextLayer, AScanWithAStraySpaceIsReadByOcrAndAnEmptyReadingIsKept) {
  const std::string pdf = picture_page("[0 0 300 200]", " ");
  const Result<PageLayer> layer = layer_of(pdf);
  ASSERT_TRUE(layer) << layer.error();
  EXPECT_TRUE(layer->ocr);
  EXPECT_TRUE(layer->chars.empty());
  const auto kept = shared_engine().ocr_cache().lookup(document_hash(pdf), 0);
  // The entry must exist and be empty: a reading that found nothing is still a result, kept apart
  // from a page not yet read.
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->empty());
}

TEST(PageTextLayer, ATextPageKeepsItsTextLayer) {
  // The picture is the same as in the scan above; the visible text alone decides that the page is
  // not recognised.
  const Result<PageLayer> layer = layer_of(picture_page("[0 0 300 200]", "Dupont"));
  ASSERT_TRUE(layer) << layer.error();
  EXPECT_FALSE(layer->ocr);
  EXPECT_EQ(page_text_with_offsets(layer->chars).text, "Dupont");
}

TEST(OcrPage, AToweringPageIsRefusedBeforeItIsRenderedAndNothingIsKept) {
  const std::string pdf = picture_page("[0 0 300 5000]", "");
  const Result<PageLayer> layer = layer_of(pdf);
  ASSERT_FALSE(layer);
  EXPECT_EQ(layer.error(),
            "OCR impossible : image trop grande (1200×20000 pixels, maximum 10000).");
  // A refusal leaves no entry, so it cannot later be taken for a page without words.
  EXPECT_FALSE(shared_engine().ocr_cache().lookup(document_hash(pdf), 0));
}

TEST(OcrPage, ReadsAScanIntoCharactersOnThePageAndKeepsThem) {
  // Bytes of its own, so that the entry changed below is seen by no other test.
  const std::string pdf =
      testing::scanned_pdf(testing::rendered_pixels(testing::french_letter_pdf()), 400, 120) +
      "% lu par OCR\n";
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), pdf);
  ASSERT_TRUE(document) << document.error();
  const std::uint64_t hash = document_hash(pdf);
  const Result<std::vector<PageChar>> chars = ocr_page(shared_engine(), hash, *document, 0);
  ASSERT_TRUE(chars) << chars.error();
  EXPECT_EQ(page_text_with_offsets(*chars).text,
            "Madame Hélène Garçon\r\nréside à Besançon depuis 2019");
  // "M" of the first line: 36 points from the left, its capital on the baseline at 80.
  ASSERT_TRUE(chars->front().box);
  EXPECT_NEAR((*chars->front().box)[0], 36, 3);
  EXPECT_NEAR((*chars->front().box)[1], 80, 3);
  for (const PageChar& c : *chars) {
    if (!c.box) continue;
    EXPECT_GE((*c.box)[0], 0);
    EXPECT_LE((*c.box)[2], 400);
  }

  // Later calls answer what was kept, without reading the page again.
  std::vector<PageChar> marked = *chars;
  // A fresh reading would start with "M", so getting "W" back proves that the answer came from the
  // cache.
  marked.front().text = "W";
  shared_engine().ocr_cache().store(hash, 0, marked);
  const Result<std::vector<PageChar>> again = ocr_page(shared_engine(), hash, *document, 0);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->front().text, "W");
}

// Two letters, then a page too tall for recognition, then the first letter again.
class OcrPages : public ::testing::Test {
 protected:
  static std::string four_scans() {
    const image::RgbImage letter = testing::rendered_pixels(testing::french_letter_pdf());
    const image::RgbImage other = testing::rendered_pixels(testing::text_pdf(
        400, 120, {{80, "Monsieur Paul Durand"}, {40, "habite \340 Lyon depuis 2001"}}));
    // Twelve bytes are 2 × 2 pixels of three channels. The page's 300 × 5000 points, not the
    // picture's size, make it too tall: it would be rendered at 1200 × 20000.
    const image::RgbImage blank{2, 2, std::vector<std::uint8_t>(12, 0)};
    return testing::scanned_pages_pdf(
        {{letter, 400, 120}, {other, 400, 120}, {blank, 300, 5000}, {letter, 400, 120}});
  }

  // Dereferences document_, so each test must first assert that it opened. A failed reading is
  // reported and gives an empty list, because ASSERT_TRUE cannot be used in a function that
  // returns a value.
  std::vector<std::string> read_texts(const std::vector<std::uint16_t>& pages) {
    const Result<std::vector<std::vector<PageChar>>> read =
        ocr_pages(shared_engine(), hash_, *document_, pages);
    EXPECT_TRUE(read) << read.error();
    std::vector<std::string> out;
    for (const std::vector<PageChar>& chars : read.value_or(std::vector<std::vector<PageChar>>{})) {
      out.push_back(page_text_with_offsets(chars).text);
    }
    return out;
  }

  // Members are initialised in the order declared: the hash and the document both need pdf_, which
  // must stay first.
  const std::string pdf_ = four_scans();
  const std::uint64_t hash_ = document_hash(pdf_);
  const Result<PdfDocument> document_ = open_pdf_bytes(shared_engine(), pdf_);
};

TEST_F(OcrPages, GivesEachPageWhatItsOwnReadingGivesInTheOrderAsked) {
  ASSERT_TRUE(document_) << document_.error();
  const std::string letter = "Madame Hélène Garçon\r\nréside à Besançon depuis 2019";
  const std::string other = "Monsieur Paul Durand\r\nhabite à Lyon depuis 2001";
  // Asking for the pages out of order, with different texts, shows that results follow the request
  // and not the page numbers.
  EXPECT_EQ(read_texts({3, 1, 0}), (std::vector<std::string>{letter, other, letter}));
  for (const std::uint16_t page : std::vector<std::uint16_t>{0, 1, 3}) {
    const auto kept = shared_engine().ocr_cache().lookup(hash_, page);
    ASSERT_TRUE(kept) << page;
    EXPECT_EQ(page_text_with_offsets(*kept).text, page == 1 ? other : letter);
  }
}

TEST_F(OcrPages, TheFirstFailureInTheOrderAskedWinsAndNothingAfterItIsKept) {
  ASSERT_TRUE(document_) << document_.error();
  const Result<std::vector<std::vector<PageChar>>> read =
      ocr_pages(shared_engine(), hash_ + 1, *document_, std::vector<std::uint16_t>{1, 2, 0});
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "OCR impossible : image trop grande (1200×20000 pixels, maximum 10000).");
  // Page 1 was asked before the failing page 2 and is kept. Page 0 was asked after it and is not,
  // although its number is lower and it could be read.
  EXPECT_TRUE(shared_engine().ocr_cache().lookup(hash_ + 1, 1));
  EXPECT_FALSE(shared_engine().ocr_cache().lookup(hash_ + 1, 2));
  EXPECT_FALSE(shared_engine().ocr_cache().lookup(hash_ + 1, 0));
}

TEST(WordBoxes, WordsOfTheTextLayerFromTheTopLeft) {
  PageParts parts;
  // The second Td is relative to the first, so "Dupont" starts at 36 + 100 = 136.
  parts.content = "BT /F1 20 Tf 36 700 Td (Jean) Tj 100 0 Td (Dupont) Tj ET";
  const std::string pdf = one_page_pdf(parts);
  const Result<std::vector<document::Rect>> words = word_boxes(shared_engine(), pdf, 0);
  ASSERT_TRUE(words) << words.error();
  ASSERT_EQ(words->size(), 2u);
  EXPECT_NEAR((*words)[0].x, 36, 0.5);
  EXPECT_NEAR((*words)[1].x, 136, 0.5);
  for (const document::Rect& r : *words) {
    // The line's box lies around the baseline at 700 of 792 points, 92 from the top.
    EXPECT_LT(r.y, 92);
    EXPECT_GT(r.y + r.h, 92);
    EXPECT_GT(r.w, 20);
  }

  // Pages are numbered from 0, so 1 is just past the end of this one-page document.
  const Result<std::vector<document::Rect>> missing = word_boxes(shared_engine(), pdf, 1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Page introuvable : la page n'existe pas");
  EXPECT_FALSE(word_boxes(shared_engine(), "pas un PDF", 0));
}

TEST(WordBoxes, AScanGivesTheWordsOcrRead) {
  // Without the trailing comment line added in the earlier scan test, these bytes have another
  // hash, and the entry changed there is not found here.
  const std::string pdf =
      testing::scanned_pdf(testing::rendered_pixels(testing::french_letter_pdf()), 400, 120);
  const Result<std::vector<document::Rect>> words = word_boxes(shared_engine(), pdf, 0);
  ASSERT_TRUE(words) << words.error();
  EXPECT_EQ(words->size(), 8u);  // Madame Hélène Garçon / réside à Besançon depuis 2019
}

}  // namespace
}  // namespace zephane::pdf
