#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory_resource>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "damaged_pdfs.h"
#include "hostile_pdfs.h"
#include "pdf/reading/kept_page.h"
#include "pdf_test_support.h"
#include "zephane/pdf/page_ocr.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using testing::one_page_pdf;
using testing::PageParts;
using testing::PdfFile;
using testing::read_file;
using testing::shared_engine;
using testing::TempFolder;

const std::filesystem::path fixtures = std::filesystem::path(ZEPHANE_FIXTURES) / "pdf";

std::vector<PageChar> chars_of(const std::string& pdf) {
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), pdf);
  EXPECT_TRUE(document) << document.error();
  if (!document) return {};
  Result<std::vector<PageChar>> chars = page_chars(*document, 0);
  EXPECT_TRUE(chars) << chars.error();
  return chars ? *chars : std::vector<PageChar>{};
}

std::string text_of(const std::string& pdf) { return page_text_with_offsets(chars_of(pdf)).text; }

// A page showing `shown` in a Type 3 font whose ToUnicode map holds
// `mappings` (bfchar entries), each code one em wide at size 20.
std::string type3_page(const std::string& mappings, const std::string& shown) {
  PdfFile file;
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Z def "
      "1 begincodespacerange <00> <FF> endcodespacerange " +
      std::to_string(std::count(mappings.begin(), mappings.end(), '\n')) + " beginbfchar\n" +
      mappings + "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  const int to_unicode = file.add_stream("", cmap);
  const int glyph = file.add_stream("", "1000 0 0 0 1000 800 d1 0 0 900 700 re f");
  const int font = file.add(
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 -200 1000 800] /FontMatrix [0.001 0 0 "
      "0.001 0 0] /CharProcs << /g " +
      std::to_string(glyph) +
      " 0 R >> /Encoding << /Type "
      "/Encoding /Differences [1 /g /g /g] >> /FirstChar 1 /LastChar 3 /Widths [1000 1000 "
      "1000] /ToUnicode " +
      std::to_string(to_unicode) + " 0 R >>");
  const int contents = file.add_stream("", "BT /T3 20 Tf 72 700 Td <" + shown + "> Tj ET");
  const int page = file.reserve();
  const int pages =
      file.add("<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  file.set(page, "<< /Type /Page /Parent " + std::to_string(pages) +
                     " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /T3 " +
                     std::to_string(font) + " 0 R >> >> /Contents " + std::to_string(contents) +
                     " 0 R >>");
  return file.bytes(file.add("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>"));
}

TEST(PdfTextLayer, PageTextWithGeneratedSpacesAndLineEnds) {
  // "Caf" and "é" are kerned together; the large TJ gap before "crème" is a word space.
  const std::vector<PageChar> chars =
      chars_of(one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (Jean Dupont) Tj 0 -20 Td "
                                        "[(Caf) 200 (\351) -3000 (cr\350me)] TJ ET"}));
  const PageText page = page_text_with_offsets(chars);
  EXPECT_EQ(page.text, "Jean Dupont\r\nCafé crème");

  ASSERT_EQ(chars.size(), 23u);
  for (const std::size_t generated : {11u, 12u, 17u}) {
    SCOPED_TRACE(generated);
    EXPECT_TRUE(chars[generated].generated);
    EXPECT_FALSE(chars[generated].box);
    EXPECT_FALSE(chars[generated].origin);
    EXPECT_FALSE(chars[generated].glyph);
  }
  EXPECT_FALSE(chars[4].generated) << "the space of the content is the file's own";
  EXPECT_TRUE(chars[4].box);

  const PageChar& j = chars[0];
  ASSERT_TRUE(j.box && j.origin);
  EXPECT_FLOAT_EQ((*j.origin)[0], 72);
  EXPECT_FLOAT_EQ((*j.origin)[1], 700);
  EXPECT_NEAR((*j.box)[0], 72, 0.01);
  EXPECT_NEAR((*j.box)[2], 78, 0.01);  // Helvetica's J is half an em wide
  EXPECT_LT((*j.box)[1], 700);
  EXPECT_GT((*j.box)[3], 708);
  EXPECT_FLOAT_EQ(j.font_size, 12);
  EXPECT_FLOAT_EQ(j.angle, 0);
  EXPECT_EQ(j.glyph, 0u);
  EXPECT_EQ(chars[13].glyph, 11u);

  ASSERT_EQ(page.offsets.size(), chars.size() + 1);
  EXPECT_EQ(page.offsets[17], 18u);  // after the two bytes of "é"
  EXPECT_EQ(page.offsets.back(), page.text.size());
}

TEST(PdfTextLayer, GapRuleForGeneratedCharacters) {
  struct Case {
    const char* shown;  // after "BT /F1 12 Tf 72 700 Td"
    const char* text;
    std::size_t generated;
  };
  const Case cases[] = {
      {"[(a) -100 (b)] TJ", "ab", 0},           // a tenth of an em is kerning
      {"[(a) -200 (b)] TJ", "a b", 1},          // a fifth of an em is a word space
      {"(a) Tj 3 Ts (b) Tj", "ab", 0},          // a raised letter stays on its line
      {"(a) Tj 0 -14 Td (b) Tj", "a\r\nb", 2},  // the next line
      {"(abc) Tj -30 0 Td (d) Tj", "d\r\nabc",
       2},                                   // back before the line's start, read from the left
      {"(a ) Tj 50 0 Td (b) Tj", "a b", 0},  // the file's own space is enough
      {"(a) Tj ET BT /F1 12 Tf 86 700 Td (b) Tj", "a b", 1},  // another text object, same line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::vector<PageChar> chars = chars_of(
        one_page_pdf({.content = std::string("BT /F1 12 Tf 72 700 Td ") + c.shown + " ET"}));
    EXPECT_EQ(page_text_with_offsets(chars).text, c.text);
    EXPECT_EQ(
        std::count_if(chars.begin(), chars.end(), [](const PageChar& ch) { return ch.generated; }),
        static_cast<std::ptrdiff_t>(c.generated));
  }
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Letters drawn with the text state's spacing, scaling and rise, or placed one by one with
// small adjustments, read as their words, as pdftotext reads them; letters spaced one by
// one read as their words too.
TEST(PdfTextLayer, SpacedTextReadsAsItsWordsAsAnotherReaderReadsIt) {
  struct Case {
    const char* shown;  // after "BT /F1 12 Tf 72 700 Td"
    const char* text;
    // pdftotext reads a line whose spacing changes from glyph to glyph as separate letters.
    bool as_pdftotext = true;
  };
  const Case cases[] = {
      {"2 Tc (JOSEPH MORVAN) Tj", "JOSEPH MORVAN"},
      {"3 Tc (OBJET : SUCCESSION DE M. JOSEPH MORVAN) Tj",
       "OBJET : SUCCESSION DE M. JOSEPH MORVAN"},
      {"2.5 Tc <4A4F53455048204D4F5256414E> Tj", "JOSEPH MORVAN"},
      {"1.5 Tc 6 Tw (Jean Dupont) Tj", "Jean Dupont"},
      {"140 Tz 2 Tc (Kervarec) Tj", "Kervarec"},
      {"60 Tz 2.4 Tc (Kervarec) Tj", "Kervarec"},
      {"2 Tc (Mor) Tj 3 Ts (van) Tj", "Morvan"},
      {"-0.6 Tc (Quimper) Tj", "Quimper"},
      {"2 Tc (JO) Tj 0 Tc (SEPH) Tj 2.5 Tc ( MOR) Tj (VAN) Tj", "JOSEPH MORVAN", false},
      {"q 3 Tc (ABC) Tj Q (DEF) Tj", "ABCDEF", false},
      {"14 TL 6 2 (Jean Dupont) \" (Quimper) '", "Jean Dupont\r\nQuimper"},
      {"[(J) -20 (O) -45 (S) 12 (E) -30 (PH) -600 (M) -40 (ORV) -8 (AN)] TJ", "JOSEPH MORVAN"},
      {"2 Tc [(JO) -40 (SEPH) -400 (MORVAN)] TJ", "JOSEPH MORVAN"},
      // Letters moved apart one by one, as office suites and browsers space them: the common
      // spacing of a line's letters is its letter spacing.
      {"[(O) -236 (B) -237 (J) -234 (E) -237 (T) -238 ( ) -234 (:) -238 ( ) -234 (M) -235 (O) "
       "-235 (R) -237 (V) -237 (A) -219 (N)] TJ",
       "OBJET : MORVAN", false},
      {"(J) Tj 9 0 Td (O) Tj 12.336 0 Td (S) Tj 11.004 0 Td (E) Tj 11.004 0 Td (P) Tj 11.004 0 "
       "Td (H) Tj 11.664 0 Td ( ) Tj 6.336 0 Td (M) Tj 12.996 0 Td (O) Tj 12.336 0 Td (R) Tj "
       "11.664 0 Td (V) Tj 11.004 0 Td (A) Tj 11.004 0 Td (N) Tj",
       "JOSEPH MORVAN", false},
      {"[(N) -250 (O) -250 (M) -250 ( ) -250 (A) -250 (B) -250 (C) -3000 (D) -250 (E) -250 (F)] TJ",
       "NOM ABC DEF", false},
      {"[(J) -250 (O) -250 (S) -250 (E) -250 (P) -250 (H)] TJ", "JOSEPH"},
      // Two letters apart are two words; so are letters further apart than an em.
      {"[(J) -250 (O)] TJ", "J O", false},
      {"[(J) -1100 (O) -1100 (S) -1100 (E)] TJ", "J O S E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string pdf =
        one_page_pdf({.content = std::string("BT /F1 12 Tf 72 700 Td ") + c.shown + " ET"});
    EXPECT_EQ(text_of(pdf), c.text);
    if (!c.as_pdftotext) continue;
    TempFolder folder;
    const std::filesystem::path file = folder.write("page.pdf", pdf);
    EXPECT_EQ(words_of(text_of(pdf)),
              words_of(test_files::command_output("pdftotext -q '" + file.string() + "' -")));
  }
}

// Lines at 12 points from x = 72, each `step` below the previous one (the first with
// `indent`); an empty line is left blank.
std::string lines_page(const std::vector<std::string>& lines, int step = 14, int indent = 0) {
  std::string content = "BT /F1 12 Tf " + std::to_string(72 + indent) + " 700 Td";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 1) content += " " + std::to_string(-indent) + " 0 Td";
    if (i > 0) content += " 0 -" + std::to_string(step) + " Td";
    if (!lines[i].empty()) content += " (" + lines[i] + ") Tj";
  }
  return one_page_pdf({.content = content + " ET"});
}

// Within a paragraph, a line that wraps onto the next reads as a space (as nothing after a
// hyphen); a paragraph's end, a block of short lines, a field label and wider spacing keep
// their line ends. The column's right edge is set by its other lines: each page ends with a
// paragraph whose line reaches about as far as the others.
TEST(PdfTextLayer, ALineWrapInsideAParagraphReadsAsASpace) {
  const std::string full = "Nous vous confirmons que nous avons bien recu les pieces de la";
  const std::string edge =
      "Nous vous prions de croire, Madame, Monsieur, a l'assurance de notre consideration.";
  struct Case {
    std::vector<std::string> lines;
    int step;
    int indent;
    std::string text;
  };
  const Case cases[] = {
      {{full + " societe Transports", "Aubertin et Cie SARL.", "", edge},
       14,
       0,
       full + " societe Transports Aubertin et Cie SARL.\r\n" + edge},
      {{full + " part de Me Catherine",
        "Quere, domiciliee a Quimper depuis le mois de mars de la derniere annee au numero 21",
        "chemin des Ecoliers."},
       14,
       0,
       full + " part de Me Catherine Quere, domiciliee a Quimper depuis le mois de mars de la "
              "derniere annee au numero 21 chemin des Ecoliers."},
      // One and a half line spacing, as word processors commonly write.
      {{full + " part de Me Catherine", "Quere.", "", edge},
       18,
       0,
       full + " part de Me Catherine Quere.\r\n" + edge},
      {{"Ecrire pour toute question sur ce dossier a francois.kerjean@mssante-",
        "bzh.fr ou par telephone.", "",
        "Nous vous confirmons que nous avons bien recu les pieces de votre dossier."},
       14,
       24,
       "Ecrire pour toute question sur ce dossier a francois.kerjean@mssante-bzh.fr ou par "
       "telephone.\r\nNous vous confirmons que nous avons bien recu les pieces de votre "
       "dossier."},
      // The next line's first word would have fitted: the paragraph ended.
      {{full + " societe Transports", "Aubertin.", "Le dossier est complet.", "", edge},
       14,
       0,
       full + " societe Transports Aubertin.\r\nLe dossier est complet.\r\n" + edge},
      {{"Madame Marie Durand", "Directrice des ventes", "", edge},
       14,
       0,
       "Madame Marie Durand\r\nDirectrice des ventes\r\n" + edge},
      // A field label starts a line of its own, however full the line before it.
      {{full + " Madame Claire", "Courriel : claire@exemple.fr", "Tel. : 01 02 03 04 05", "", edge},
       14,
       0,
       full + " Madame Claire\r\nCourriel : claire@exemple.fr\r\nTel. : 01 02 03 04 05\r\n" + edge},
      {{full + " societe Transports", "Aubertin et Cie SARL.", "", "", edge},
       24,
       0,
       full + " societe Transports\r\nAubertin et Cie SARL.\r\n" + edge},
      // A paragraph's only long line: the page's margin, as far from its right side as the
      // text is from its left, sets the edge.
      {{full + " societe Transports", "Aubertin et Cie SARL."},
       14,
       0,
       full + " societe Transports Aubertin et Cie SARL."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<PageChar> chars = chars_of(lines_page(c.lines, c.step, c.indent));
    EXPECT_EQ(page_text_with_offsets(chars).text, c.text);
    // Every character the file draws is still there with its box.
    std::size_t drawn = 0;
    for (const std::string& line : c.lines) drawn += line.size();
    EXPECT_EQ(std::count_if(chars.begin(), chars.end(), [](const PageChar& ch) { return ch.box; }),
              static_cast<std::ptrdiff_t>(drawn));
  }
  // The text read alone gives the same text.
  Result<PdfDocument> document = open_pdf_bytes(
      shared_engine(), lines_page({full + " societe Transports", "Aubertin.", "", edge}));
  ASSERT_TRUE(document);
  const Result<std::string> alone = page_text(*document, 0);
  ASSERT_TRUE(alone);
  EXPECT_EQ(*alone, full + " societe Transports Aubertin.\r\n" + edge);
}

// A line's end stays a line's end unless the line's column or cell sets an edge the next
// word would have passed: a block of lines ended by the writer, alone on its page or under a
// paragraph that fills the column, keeps every line end.
TEST(PdfTextLayer, ALineEndsWhereItsTextDoesNotWrap) {
  const std::string paragraph =
      "Nous vous prions de croire, Madame, Monsieur, a l'assurance de notre consideration.";
  struct Case {
    std::vector<std::string> lines;
    std::string text;
  };
  const Case cases[] = {
      {{"Dossier suivi au cabinet par Madame Agnes Morel", "Direction des affaires juridiques"},
       "Dossier suivi au cabinet par Madame Agnes Morel\r\nDirection des affaires juridiques"},
      {{paragraph, "", "Reunion tenue en presence de Maitre Claire Vidal",
        "Accueil du public le mardi"},
       paragraph + "\r\nReunion tenue en presence de Maitre Claire Vidal\r\nAccueil du public le "
                   "mardi"},
      {{"Quantite de palettes livrees au chantier : 40", "Passage de controle prevu : lundi", "",
        paragraph},
       "Quantite de palettes livrees au chantier : 40\r\nPassage de controle prevu : lundi\r\n" +
           paragraph},
      // Short lines of one length: no other line sets an edge they would fill.
      {{"Madame Agnes Morel", "Direction juridique", "Cabinet Le Port"},
       "Madame Agnes Morel\r\nDirection juridique\r\nCabinet Le Port"},
      // The only long line of its page: the page's margin sets its edge, which the next
      // line's first word would not have passed.
      {{"Nous vous confirmons que nous avons bien recu les pieces de la societe", "Transports."},
       "Nous vous confirmons que nous avons bien recu les pieces de la societe\r\nTransports."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_of(lines_page(c.lines)), c.text);
  }
}

// Text placed at (x, y) in Helvetica 10, in this order.
struct Placed {
  int x, y;
  std::string text;
};

// A page of the rules (content operators drawing them) and the texts.
std::string placed_page(const std::vector<Placed>& texts, const std::string& rules = "") {
  std::string content = "q 0 g " + rules + " Q BT /F1 10 Tf";
  for (const Placed& t : texts) {
    content +=
        " 1 0 0 1 " + std::to_string(t.x) + " " + std::to_string(t.y) + " Tm (" + t.text + ") Tj";
  }
  return one_page_pdf({.content = content + " ET"});
}

// Table borders as a writer draws them: thin filled rectangles down the given x, across the
// given y, over [left, right] × [bottom, top].
std::string borders(const std::vector<float>& xs, const std::vector<float>& ys, float left,
                    float right, float bottom, float top) {
  std::string out;
  const auto number = [](float v) { return std::to_string(v); };
  for (const float x : xs) {
    out += number(x) + " " + number(bottom) + " 0.75 " + number(top - bottom) + " re f ";
  }
  for (const float y : ys) {
    out += number(left) + " " + number(y) + " " + number(right - left) + " 0.75 re f ";
  }
  return out;
}

// Two cells of a row are two lines: a rule between them, a wide gap that recurs on the next
// row or one wider than any word space. A gap that neither recurs nor passes that width is a
// word space.
TEST(PdfTextLayer, TwoCellsOfARowReadAsTwoLines) {
  struct Case {
    std::vector<Placed> texts;
    std::string rules;
    std::string text;
  };
  const Case cases[] = {
      {{{73, 700, "Le preneur : Monsieur Hugo Lenoir"}, {238, 700, "Quimper, le 2 juin 2025"}},
       borders({70, 233, 350}, {690, 712}, 70, 350, 690, 712),
       "Le preneur : Monsieur Hugo Lenoir\r\nQuimper, le 2 juin 2025"},
      {{{72, 700, "Le preneur : Monsieur Hugo Lenoir"},
        {252, 700, "Quimper, le 2 juin 2025"},
        {72, 686, "Le bailleur : Madame Soizic Riou"},
        {252, 686, "Brest, le 3 juin 2025"}},
       "",
       "Le preneur : Monsieur Hugo Lenoir\r\nQuimper, le 2 juin 2025\r\nLe bailleur : Madame "
       "Soizic Riou\r\nBrest, le 3 juin 2025"},
      {{{72, 700, "Le preneur : Monsieur Hugo Lenoir"}, {290, 700, "Quimper, le 2 juin 2025"}},
       "",
       "Le preneur : Monsieur Hugo Lenoir\r\nQuimper, le 2 juin 2025"},
      {{{72, 700, "Le preneur : Monsieur Hugo Lenoir"}, {247, 700, "Quimper, le 2 juin 2025"}},
       "",
       "Le preneur : Monsieur Hugo Lenoir Quimper, le 2 juin 2025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_of(placed_page(c.texts, c.rules)), c.text);
  }
}

// Inside a cell whose borders are drawn, a line wraps where the next line's first word would
// have passed the right border, less the padding the text keeps from the left one: a name
// reads whole, and a word broken where it did not fit (an e-mail) reads without a space.
TEST(PdfTextLayer, AValueWrappedInsideACellReadsWhole) {
  struct Case {
    std::vector<Placed> texts;
    std::string rules;
    std::string text;
  };
  const std::vector<Placed> directory = {{73, 700, "Dr Marie-"},
                                         {73, 688, "Christine Le"},
                                         {73, 676, "Bras"},
                                         {151, 700, "mc.lebras@hopit"},
                                         {151, 688, "al-morlaix.fr"}};
  const Case cases[] = {
      {directory, borders({70, 148.25f, 231.25f}, {666, 712}, 70, 232, 666, 712),
       "Dr Marie-Christine Le Bras\r\nmc.lebras@hopital-morlaix.fr"},
      {{{73, 700, "yann.kerleroux"}, {73, 688, "@finistere-"}, {73, 676, "habitat.fr"}},
       borders({70, 145.25f}, {666, 712}, 70, 146, 666, 712),
       "yann.kerleroux@finistere-habitat.fr"},
      // A rule between the rows ends the cell: the next row's name stays its own.
      {{{73, 700, "Mme Annick Le"}, {73, 688, "Floch-Prigent"}, {73, 672, "Dr Yves Le"}},
       borders({70, 148.25f}, {680, 712, 662}, 70, 149, 662, 712),
       "Mme Annick Le Floch-Prigent\r\nDr Yves Le"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_of(placed_page(c.texts, c.rules)), c.text);
  }
}

// A browser fills a border as the ring between two outlines, rounded or not, and clips it to
// the sides it draws: the sides of that ring, as much of them as the clip shows, are the
// cell's borders.
TEST(PdfTextLayer, ABorderFilledAsARingDrawsTheSidesItShows) {
  const std::string square =
      "70 680 m 180 680 l 180 712 l 70 712 l h 70.75 680.75 m 179.25 680.75 l 179.25 711.25 l "
      "70.75 711.25 l h f* ";
  const std::string rounded =
      "74 680 m 176 680 l 178 680 180 682 180 684 c 180 708 l 180 710 178 712 176 712 c 74 712 "
      "l 72 712 70 710 70 708 c 70 684 l 70 682 72 680 74 680 c 74 680.75 m 176 680.75 l 178 "
      "680.75 179.25 682 179.25 684 c 179.25 708 l 179.25 710 178 711.25 176 711.25 c 74 711.25 "
      "l 72 711.25 70.75 710 70.75 708 c 70.75 684 l 70.75 682 72 680.75 74 680.75 c f* ";
  struct Case {
    const char* name;
    std::string rules;
    std::string text;
  };
  const Case cases[] = {
      {"a square ring", square, "Mme Nolwenn Guillou Morvan"},
      {"a rounded ring", rounded, "Mme Nolwenn Guillou Morvan"},
      {"the ring clipped to its left side", "q 70 680 0.75 32 re W n " + square + "Q ",
       "Mme Nolwenn Guillou\r\nMorvan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        text_of(placed_page({{73, 700, "Mme Nolwenn Guillou"}, {73, 688, "Morvan"}}, c.rules)),
        c.text);
  }
}

// A browser draws a soft hyphen as a space marked with the character it stands for: it reads
// as that character. Marked content of several glyphs, or standing for several characters,
// reads as its glyphs.
TEST(PdfTextLayer, AGlyphMarkedWithTheCharacterItStandsForReadsAsIt) {
  struct Case {
    const char* shown;  // after "BT /F1 12 Tf 72 700 Td (Tregou) Tj"
    const char* text;
  };
  const Case cases[] = {
      {"/Span << /ActualText <FEFF00AD> >> BDC ( ) Tj EMC (et) Tj", "Tregou\u00ADet"},
      {"/Span << /ActualText (x) >> BDC (  ) Tj EMC (et) Tj", "Tregou  et"},
      {"/Span << /ActualText (fi) >> BDC ( ) Tj EMC (et) Tj", "Tregou et"},
      {"/Span << /MCID 0 >> BDC ( ) Tj EMC (et) Tj", "Tregou et"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(text_of(one_page_pdf({.content = std::string("BT /F1 12 Tf 72 700 Td (Tregou) Tj ") +
                                               c.shown + " ET"})),
              c.text);
  }
}

TEST(PdfTextLayer, AccentedFrenchText) {
  EXPECT_EQ(
      text_of(one_page_pdf(
          {.content = "BT /F1 12 Tf 72 700 Td (\307a co\373te \234uvre l\222\351t\351) Tj ET"})),
      "Ça coûte œuvre l’été");
}

TEST(PdfTextLayer, PagesThatDrawImagesAreRead) {
  PdfFile file;
  const int image = file.add_stream(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent "
      "8",
      std::string(1, '\x80'));
  EXPECT_EQ(
      text_of(one_page_pdf(
          file, {.content = "q 10 0 0 10 0 0 cm /Im1 Do Q q 9 0 0 9 0 0 cm BI /W 1 /H 1 /CS /G "
                            "/BPC 8 ID \x80 EI Q BT /F1 12 Tf 72 700 Td (Texte) Tj ET",
                 .resources = "/XObject << /Im1 " + std::to_string(image) + " 0 R >>"})),
      "Texte");
}

TEST(PdfTextLayer, LigaturesAreReadAsTheirLetters) {
  struct Case {
    const char* name;
    std::string pdf;
  };
  PdfFile standard;
  const Case cases[] = {
      {"ToUnicode maps one glyph to two letters", type3_page("<01> <00660069>\n", "01")},
      {"the glyph name is the ligature fi",
       one_page_pdf(standard, {.content = "BT /L 20 Tf 72 700 Td <01> Tj ET",
                               .fonts = "/L << /Type /Font /Subtype /Type1 /BaseFont "
                                        "/Times-Roman /Encoding << /Type /Encoding "
                                        "/Differences [1 /fi] >> >>"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PageChar> chars = chars_of(c.pdf);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].text, "f");
    EXPECT_EQ(chars[1].text, "i");
    EXPECT_EQ(chars[0].glyph, chars[1].glyph);
    ASSERT_TRUE(chars[0].box && chars[1].box);
    EXPECT_FLOAT_EQ((*chars[0].box)[0], 72);
    EXPECT_FLOAT_EQ((*chars[0].box)[2], (*chars[1].box)[0]);
  }
}

// Whether two boxes hold the same bits: a kept coordinate that is not a number or a
// negative zero comes back as it was.
bool same_bits(const document::Box& a, const document::Box& b) {
  return std::memcmp(a.data(), b.data(), sizeof(document::Box)) == 0;
}

// What an analysis keeps of `chars` answers as the characters do: the text, each byte's
// character and the rectangles of every range.
void expect_kept_as_chars(const std::vector<PageChar>& chars) {
  std::pmr::monotonic_buffer_resource memory;
  const KeptPage kept(chars, &memory);
  const PagePlaces places = kept.places();
  const PageText text = page_text_with_offsets(chars);
  EXPECT_EQ(kept.text(), text.text);
  for (std::uint64_t byte = 0; byte <= text.text.size() + 1; ++byte) {
    const auto position = std::lower_bound(text.offsets.begin(), text.offsets.end(), byte);
    EXPECT_EQ(places.char_position(byte), std::uint64_t(position - text.offsets.begin())) << byte;
  }
  const auto same = [](const SpanRect& a, const SpanRect& b) {
    return a.first == b.first && same_bits(a.box, b.box);
  };
  // Every range on a page of a few lines; on a longer one those of up to three characters,
  // each character's own box among them, and those that run to the end.
  const bool every_range = chars.size() <= 60;
  for (std::size_t first = 0; first <= chars.size(); ++first) {
    for (std::size_t end = first; end <= chars.size() + 2; ++end) {
      if (!every_range && end > first + 3 && end < chars.size()) continue;
      const std::vector<SpanRect> expected = span_rects(chars, first, end);
      const std::vector<SpanRect> rects = places.span_rects(first, end);
      EXPECT_TRUE(std::equal(rects.begin(), rects.end(), expected.begin(), expected.end(), same))
          << first << "-" << end;
    }
  }
  EXPECT_EQ(kept.char_count(),
            std::uint64_t(std::count_if(chars.begin(), chars.end(),
                                        [](const PageChar& c) { return !c.generated; })));
  EXPECT_EQ(kept.has_visible_char(), std::any_of(chars.begin(), chars.end(), is_visible));
}

// Accents, generated characters, a blank run at a line start and a second line.
TEST(PdfTextLayer, AKeptPageAnswersAsItsCharacters) {
  const std::vector<PageChar> chars = chars_of(
      one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (M. H\351l\350ne   Gar\347on,) Tj 0 -20 Td "
                               "(   r\351side \340 Besan\347on) Tj ET"}));
  ASSERT_GT(chars.size(), 30u);
  expect_kept_as_chars(chars);
}

// Characters as the engine or OCR may give them, packed and unpacked again: every box
// edge that does not follow from the previous box, every text length and angle.
TEST(PdfTextLayer, AKeptPageGivesBackEveryCharacterExactly) {
  const float nan = std::nanf("");
  const auto boxed = [](std::string text, document::Box box, float angle = 0) {
    return PageChar{.text = std::move(text), .box = box, .angle = angle};
  };
  const PageChar line_end{.text = "\n", .generated = true};
  const PageChar space{.text = " ", .generated = true};
  struct Case {
    const char* name;
    std::vector<PageChar> chars;
  };
  const Case cases[] = {
      {"none", {}},
      {"a line whose characters touch",
       {boxed("L", {10, 700, 16, 712}), boxed("y", {16, 700, 22, 712}),
        boxed("o", {22, 700, 28, 712}), space, boxed("n", {31, 700, 37, 712})}},
      {"characters apart, overlapping, of other heights and on a second line",
       {boxed("a", {10, 700, 16, 712}), boxed("b", {15.5f, 700, 21, 712}),
        boxed("c", {21, 699, 27, 714}), boxed("d", {40, 699, 46, 714}), line_end,
        boxed("e", {10, 686, 16, 698}), boxed("f", {16, 686, 16, 698})}},
      {"texts of no byte and of one to seven bytes",
       {boxed("", {1, 2, 3, 4}), boxed("a", {3, 2, 5, 4}), boxed("é", {5, 2, 7, 4}),
        boxed("€", {7, 2, 9, 4}), boxed("😀", {9, 2, 11, 4}), boxed("ffi", {11, 2, 13, 4}),
        boxed("e\xCC\x81\xCC\x81", {13, 2, 15, 4}), boxed(std::string(300, 'x'), {15, 2, 17, 4})}},
      {"characters without a box among boxed ones",
       {PageChar{.text = "a"}, boxed("b", {5, 5, 6, 6}), PageChar{.text = "c", .angle = 90},
        boxed("d", {6, 5, 7, 6}), line_end}},
      {"blank characters with boxes",
       {boxed(" ", {0, 0, 2, 10}), boxed("\t", {2, 0, 4, 10}), boxed("x", {4, 0, 6, 10}),
        boxed("\xC2\xA0", {6, 0, 8, 10}), boxed("y", {8, 0, 10, 10})}},
      {"text turned and upside down",
       {boxed("u", {300, 100, 312, 106}, 90), boxed("p", {300, 106, 312, 112}, 90),
        boxed("d", {500, 400, 506, 412}, 180), boxed("n", {494, 400, 500, 412}, 180),
        boxed("a", {100, 200, 107, 210}, 30), boxed("t", {106, 203, 113, 213}, 30)}},
      {"coordinates that are not numbers, negative zeros and extremes",
       {boxed("a", {-0.0f, -0.0f, 0, 0}), boxed("b", {nan, 1, nan, 2}),
        boxed("c", {nan, nan, 3, nan}),
        boxed("d", {-3e38f, 1e-45f, 3e38f, std::numeric_limits<float>::infinity()}, 359.5f),
        boxed("e", {1, 1, 2, 2}, -0.0f)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_kept_as_chars(c.chars);
  }
  SCOPED_TRACE("more widths than a page numbers, and the first ones again");
  std::vector<PageChar> widths;
  for (int i = 0; i < 300; ++i) {
    const float left = static_cast<float>(i % 40) * 13;
    widths.push_back(boxed("w", {left, 10, left + 1 + static_cast<float>(i) / 64, 20}));
  }
  for (int i = 0; i < 300; i += 7) widths.push_back(widths[static_cast<std::size_t>(i)]);
  expect_kept_as_chars(widths);
}

TEST(PdfTextLayer, ALoneSurrogateBecomesTheReplacementCharacter) {
  const PageText page = page_text_with_offsets(chars_of(type3_page("<01> <D800>\n", "01")));
  EXPECT_EQ(page.text, "\xEF\xBF\xBD");
  EXPECT_EQ(page.offsets, (std::vector<std::size_t>{0, 3}));
}

// The text read alone is the characters' text: generated spaces and line ends (which a
// tiling pattern's placed cell decides), ligatures, replaced code points, forms, rotated
// and hidden text.
TEST(PdfTextLayer, TheTextReadAloneIsTheCharactersText) {
  struct Case {
    const char* name;
    std::string pdf;
  };
  PdfFile form_file;
  const int form = form_file.add_stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 << /Type "
      "/Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
      "BT /F1 12 Tf 72 650 Td (Z) Tj ET");
  PdfFile ligature_file;
  const Case cases[] = {
      {"gaps and lines", one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (Jean Dupont) Tj 0 -20 "
                                                  "Td [(Caf) 200 (\351) -3000 (cr\350me)] TJ ET"})},
      {"a ligature glyph", type3_page("<01> <00660069>\n<02> <0041>\n", "010201")},
      {"a ligature name",
       one_page_pdf(ligature_file, {.content = "BT /L 20 Tf 72 700 Td <0101> Tj ET",
                                    .fonts = "/L << /Type /Font /Subtype /Type1 /BaseFont "
                                             "/Times-Roman /Encoding << /Type /Encoding "
                                             "/Differences [1 /fi] >> >>"})},
      {"a lone surrogate", type3_page("<01> <D800>\n<02> <0042>\n", "0102")},
      {"a form", one_page_pdf(form_file,
                              {.content = "BT /F1 12 Tf 72 700 Td (AB) Tj ET /X Do",
                               .resources = "/XObject << /X " + std::to_string(form) + " 0 R >>"})},
      // The cell's text is placed at 305 400, where "Après" follows it on its line.
      {"a tiling pattern between text",
       testing::tiling_pattern_pdf("BT /F1 12 Tf 5 40 Td (Jean Dupont) Tj ET",
                                   "BT /F1 12 Tf 50 340 Td (Avant) Tj ET /Pattern cs /P1 scn 50 "
                                   "100 500 600 re f BT /F1 12 Tf 380 400 Td (Apr\350s) Tj ET")},
      {"rotated text", one_page_pdf({.content = "BT /F1 12 Tf 0 1 -1 0 300 300 Tm (Haut) Tj "
                                                "1 0 0 1 72 700 Tm (Bas) Tj ET"})},
      {"no text", one_page_pdf({.content = "0 0 10 10 re f"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<PdfDocument> document = open_pdf_bytes(shared_engine(), c.pdf);
    ASSERT_TRUE(document) << document.error();
    const Result<std::string> text = page_text(*document, 0);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, page_text_with_offsets(*page_chars(*document, 0)).text);
  }
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), cases[0].pdf);
  ASSERT_TRUE(document);
  EXPECT_EQ(page_text(*document, 1).error(), page_chars(*document, 1).error());
}

// Word boxes from poppler's pdftotext, top-left origin: x min, y min, x max, y max.
std::vector<std::array<float, 4>> poppler_words(const std::string& pdf) {
  TempFolder folder;
  const std::filesystem::path file = folder.write("page.pdf", pdf);
  const std::string out =
      test_files::command_output("pdftotext -cropbox -bbox '" + file.string() + "' -");
  std::vector<std::array<float, 4>> words;
  const std::regex word(
      R"re(xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)")re");
  for (auto m = std::sregex_iterator(out.begin(), out.end(), word); m != std::sregex_iterator();
       ++m) {
    words.push_back(
        {std::stof((*m)[1]), std::stof((*m)[2]), std::stof((*m)[3]), std::stof((*m)[4])});
  }
  return words;
}

TEST(PdfTextLayer, BoxesLieOnTheDisplayedPage) {
  struct Case {
    const char* name;
    PageParts parts;
    float width, height;
    float origin_x, origin_y, angle;
  };
  const Case cases[] = {
      {"rotated a quarter turn",
       {.content = "BT /F1 12 Tf 72 700 Td (AB) Tj ET", .page_entries = "/Rotate 90"},
       792,
       612,
       700,
       540,
       270},
      {"media box away from the origin",
       {.content = "BT /F1 12 Tf 172 800 Td (AB) Tj ET", .media_box = "[100 100 712 892]"},
       612,
       792,
       72,
       700,
       0},
      {"both, turned the other way",
       {.content = "BT /F1 12 Tf 172 800 Td (AB) Tj ET",
        .media_box = "[100 100 712 892]",
        .page_entries = "/Rotate 270"},
       792,
       612,
       92,
       72,
       90},
      {"crop box",
       {.content = "BT /F1 12 Tf 72 700 Td (AB) Tj ET", .page_entries = "/CropBox [50 50 562 742]"},
       512,
       692,
       22,
       650,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = one_page_pdf(c.parts);
    Result<PdfDocument> document = open_pdf_bytes(shared_engine(), pdf);
    ASSERT_TRUE(document);
    Result<PdfPageInfo> info = document->page_info(0);
    ASSERT_TRUE(info);
    EXPECT_FLOAT_EQ(info->width, c.width);
    EXPECT_FLOAT_EQ(info->height, c.height);

    const std::vector<PageChar> chars = *page_chars(*document, 0);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_NEAR((*chars[0].origin)[0], c.origin_x, 0.01);
    EXPECT_NEAR((*chars[0].origin)[1], c.origin_y, 0.01);
    EXPECT_NEAR(chars[0].angle, c.angle, 0.01);
    EXPECT_FLOAT_EQ(chars[0].font_size, 12);

    // The word's extent against an independent reader: the same along the
    // baseline, and poppler's tighter box inside ours across it. (Rectangles
    // only join along horizontal lines, so vertical text gives one a letter.)
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    for (const SpanRect& rect : span_rects(chars, 0, chars.size())) {
      left = std::min(left, rect.box[0]);
      bottom = std::min(bottom, rect.box[1]);
      right = std::max(right, rect.box[2]);
      top = std::max(top, rect.box[3]);
    }
    const std::array<float, 4> ours = {left, info->height - top, right, info->height - bottom};
    const std::vector<std::array<float, 4>> words = poppler_words(pdf);
    ASSERT_EQ(words.size(), 1u);
    const std::array<float, 4>& theirs = words[0];
    const bool vertical = std::fmod(c.angle, 180.0f) != 0;
    const int along = vertical ? 1 : 0;
    const int across = vertical ? 0 : 1;
    EXPECT_NEAR(ours[along], theirs[along], 0.5);
    EXPECT_NEAR(ours[along + 2], theirs[along + 2], 0.5);
    EXPECT_LE(ours[across], theirs[across] + 0.01);
    EXPECT_GE(ours[across + 2], theirs[across + 2] - 0.01);
  }
}

TEST(PdfTextLayer, FontSizeIsTheMatrixExpansionAndAngleItsDirection) {
  struct Case {
    const char* matrix;
    float font_size, angle;
  };
  const Case cases[] = {
      {"1 0 0 1 72 700", 12, 0},     {"2 0 0 2 72 700", 24, 0},     {"0 1 -1 0 300 400", 12, 90},
      {"-1 0 0 1 300 400", 12, 180}, {"0 -1 1 0 300 400", 12, 270}, {"1 0 0 -1 72 700", 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.matrix);
    const std::vector<PageChar> chars = chars_of(
        one_page_pdf({.content = std::string("BT /F1 12 Tf ") + c.matrix + " Tm (x) Tj ET"}));
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_NEAR(chars[0].font_size, c.font_size, 0.001);
    EXPECT_NEAR(chars[0].angle, c.angle, 0.001);
  }
}

TEST(PdfTextLayer, FontStylesFromNamesAndDescriptorFlags) {
  struct Case {
    const char* base_font;
    int flags;  // -1: no font descriptor
    bool bold, italic, serif;
  };
  const Case cases[] = {
      {"Helvetica", -1, false, false, false},
      {"Times-Roman", -1, false, false, true},
      {"Helvetica-BoldOblique", -1, true, true, false},
      {"ABCDEF+Arial-Black", -1, true, false, false},
      {"NotoSerif", 32, false, false, true},
      {"PTSansSerif", 32, false, false, false},
      {"GillSans", 2 | 32, false, false, true},
      {"GillSans", 64 | 32, false, true, false},
      {"GillSans", 262144 | 32, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base_font) + " " + std::to_string(c.flags));
    std::string font = std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + c.base_font;
    if (c.flags >= 0) {
      font += " /FontDescriptor << /Type /FontDescriptor /FontName /" + std::string(c.base_font) +
              " /Flags " + std::to_string(c.flags) +
              " /FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 "
              "/CapHeight 700 /StemV 80 >>";
    }
    const std::vector<PageChar> chars = chars_of(one_page_pdf(
        {.content = "BT /S 12 Tf 72 700 Td (x) Tj ET", .fonts = "/S " + font + " >>"}));
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].bold, c.bold);
    EXPECT_EQ(chars[0].italic, c.italic);
    EXPECT_EQ(chars[0].serif, c.serif);
  }
}

TEST(PdfTextLayer, GlyphsAndTextObjectsAreNumberedInContentOrderFormsIncluded) {
  PdfFile file;
  const int form = file.add_stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 << /Type "
      "/Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
      "BT /F1 12 Tf 72 650 Td (Z) Tj ET");
  const std::vector<PageChar> chars = chars_of(one_page_pdf(
      file, {.content = "BT /F1 12 Tf 72 700 Td (AB) Tj ET /X Do BT /F1 12 Tf 72 600 Td (C) Tj ET",
             .resources = "/XObject << /X " + std::to_string(form) + " 0 R >>"}));
  EXPECT_EQ(page_text_with_offsets(chars).text, "AB\r\nZ\r\nC");
  std::vector<std::optional<std::uint32_t>> glyphs, objects;
  for (const PageChar& c : chars) {
    glyphs.push_back(c.glyph);
    objects.push_back(c.text_object);
  }
  using O = std::optional<std::uint32_t>;
  EXPECT_EQ(glyphs, (std::vector<O>{0u, 1u, {}, {}, 2u, {}, {}, 3u}));
  EXPECT_EQ(objects, (std::vector<O>{0u, 0u, {}, {}, 1u, {}, {}, 2u}));
}

TEST(PdfTextLayer, HiddenOptionalContentIsExtractedButNotDrawn) {
  // One group is off in the default configuration; the other is on, but its
  // usage hides it from viewers.
  PdfFile file;
  const std::string off =
      std::to_string(file.add("<< /Type /OCG /Name (Calque masqué) >>")) + " 0 R";
  const std::string viewed_off =
      std::to_string(
          file.add("<< /Type /OCG /Name (Brouillon) /Usage << /View << /ViewState /OFF >> >> >>")) +
      " 0 R";
  const std::string pdf =
      one_page_pdf(file, {.content = "/OC /oc1 BDC BT /F1 12 Tf 72 700 Td (Secret) Tj ET EMC "
                                     "/OC /oc2 BDC BT /F1 12 Tf 72 650 Td (Brouillon) Tj ET EMC "
                                     "BT /F1 12 Tf 72 600 Td (Vu) Tj ET",
                          .resources = "/Properties << /oc1 " + off + " /oc2 " + viewed_off + " >>",
                          .catalog_entries = "/OCProperties << /OCGs [" + off + " " + viewed_off +
                                             "] /D << "
                                             "/OFF [" +
                                             off + "] /AS [<< /Event /View /OCGs [" + viewed_off +
                                             "] /Category [/View] >>] >> >>"});
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), pdf);
  ASSERT_TRUE(document);
  EXPECT_EQ(page_text_with_offsets(*page_chars(*document, 0)).text, "Secret\r\nBrouillon\r\nVu");

  // One pixel a point: the hidden lines stay white, the visible one is inked.
  Result<image::RgbaImage> image = document->render(0, 612, 792);
  ASSERT_TRUE(image);
  const auto darkest_line = [&](float baseline) {
    int darkest = 255;
    for (int y = 792 - static_cast<int>(baseline) - 10; y < 792 - static_cast<int>(baseline) + 2;
         ++y) {
      for (int x = 72; x < 130; ++x)
        darkest = std::min<int>(darkest, image->pixels[(y * 612 + x) * 4]);
    }
    return darkest;
  };
  EXPECT_EQ(darkest_line(700), 255);
  EXPECT_EQ(darkest_line(650), 255);
  EXPECT_LT(darkest_line(600), 128);
}

TEST(PdfTextLayer, OpeningFailuresGiveTheirMessages) {
  const std::string good = one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (x) Tj ET"});
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const std::string unreadable = "PDF illisible : format non reconnu ou fichier endommagé";
  const Case cases[] = {
      {"user password", read_file(fixtures / "password-protected.pdf"),
       "Ce PDF est protégé par un mot de passe."},
      {"truncated", good.substr(0, 20), unreadable},
      {"not a PDF", "Bonjour, ceci n'est pas un PDF.", unreadable},
      {"empty", "", unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<PdfDocument> document = open_pdf_bytes(shared_engine(), c.bytes);
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error(), c.message);
  }
}

// A file qpdf encrypts with `options` ("--encrypt user owner bits ... --"); nullopt
// when qpdf cannot.
std::optional<std::string> encrypted(const std::string& pdf, const std::string& options) {
  TempFolder dir;
  const std::filesystem::path in = dir.write("in.pdf", pdf);
  const std::filesystem::path out = dir.path() / "out.pdf";
  const std::string command = "qpdf --allow-weak-crypto --qdf --object-streams=disable " + options +
                              " '" + in.string() + "' '" + out.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(out)) return std::nullopt;
  return read_file(out);
}

// RC4 with 128-bit keys, as a PDF's standard security handler uses it.
std::string rc4(std::string_view key, std::string_view data) {
  unsigned char state[256];
  for (int i = 0; i < 256; ++i) state[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + state[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
    std::swap(state[i], state[j]);
  }
  std::string out(data);
  for (std::size_t k = 0, i = 0, j = 0; k < out.size(); ++k) {
    i = (i + 1) & 0xFF;
    j = (j + state[i]) & 0xFF;
    std::swap(state[i], state[j]);
    out[k] = static_cast<char>(out[k] ^ state[(state[i] + state[j]) & 0xFF]);
  }
  return out;
}

std::string md5(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), size);
}

// RC4 over `data` 20 times, the key turned by each round number.
std::string rc4_rounds(const std::string& key, std::string data, bool downwards) {
  for (int round = 0; round < 20; ++round) {
    std::string turned = key;
    const int x = downwards ? 19 - round : round;
    for (char& c : turned) c = static_cast<char>(c ^ x);
    data = rc4(turned, data);
  }
  return data;
}

std::string hex(std::string_view bytes) {
  std::string out;
  char digits[3];
  for (const char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
    out += digits;
  }
  return out;
}

// A page showing "Jean Dupont", encrypted with 128-bit RC4 (revision 3) under the user
// password "test" and an empty owner password.
std::string empty_owner_rc4_pdf() {
  const std::string padding(
      "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08\x2E\x2E\x00\xB6\xD0"
      "\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
      32);
  const std::string user = "test" + padding.substr(0, 28);
  const std::string id = "0123456789abcdef";
  std::string owner_key = md5(padding);
  for (int i = 0; i < 50; ++i) owner_key = md5(owner_key);
  const std::string o = rc4_rounds(owner_key, user, false);
  std::string key = md5(user + o + std::string("\xFC\xFF\xFF\xFF", 4) + id);
  for (int i = 0; i < 50; ++i) key = md5(key);
  const std::string u = rc4_rounds(key, md5(padding + id), false) + std::string(16, '\0');

  PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int font = file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const int contents = file.reserve();
  const std::string object_key = md5(key + static_cast<char>(contents) + std::string(4, '\0'));
  file.set(contents, "<< /Length 43 >>\nstream\n" +
                         rc4(object_key, "BT /F1 12 Tf 72 700 Td (Jean Dupont) Tj ET") +
                         "\nendstream");
  const int page =
      file.add("<< /Type /Page /Parent " + std::to_string(pages) +
               " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(font) +
               " 0 R >> >> /Contents " + std::to_string(contents) + " 0 R >>");
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  const int encrypt = file.add("<< /Filter /Standard /V 2 /R 3 /Length 128 /P -4 /O <" + hex(o) +
                               "> /U <" + hex(u) + "> >>");
  return file.bytes(catalog, "/Encrypt " + std::to_string(encrypt) + " 0 R /ID [<" + hex(id) +
                                 "> <" + hex(id) + ">]");
}

// Encrypted files anyone may open: the empty password as the owner's, or a file whose
// encryption dictionary gives the key length wrongly. A broken encryption dictionary is no
// password question.
TEST(PdfTextLayer, EncryptedFilesThatNeedNoPasswordOpen) {
  const std::string pdf = one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (Jean Dupont) Tj ET"});
  struct Case {
    const char* name;
    std::string options;
    std::string from, to;  // replaced in the encrypted file
  };
  const Case opening[] = {
      {"AES-256, empty owner password", "--encrypt asdfasdf '' 256 --allow-insecure --", "", ""},
      {"RC4 128 bits, /Length missing", "--encrypt '' owner 128 --use-aes=n --", "/Length 128",
       "/Wength 128"},
  };
  for (const Case& c : opening) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> file = encrypted(pdf, c.options);
    ASSERT_TRUE(file) << "qpdf could not encrypt";
    if (!c.from.empty()) {
      const std::size_t at = file->find(c.from);
      ASSERT_NE(at, std::string::npos);
      file->replace(at, c.from.size(), c.to);
    }
    EXPECT_EQ(text_of(*file), "Jean Dupont");
  }
  EXPECT_EQ(text_of(empty_owner_rc4_pdf()), "Jean Dupont") << "RC4, empty owner password";

  std::optional<std::string> protected_file = encrypted(pdf, "--encrypt secret owner 256 --");
  ASSERT_TRUE(protected_file);
  EXPECT_EQ(open_pdf_bytes(shared_engine(), *protected_file).error(),
            "Ce PDF est protégé par un mot de passe.");
  std::string broken = *protected_file;
  const std::size_t revision = broken.find("/R 6");
  ASSERT_NE(revision, std::string::npos);
  broken.replace(revision, 4, "/R 9");
  const Result<PdfDocument> unreadable = open_pdf_bytes(shared_engine(), broken);
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(unreadable.error().starts_with("PDF illisible : ")) << unreadable.error();
}

// An empty cross-reference section appended that names itself as the one before it hides
// the encryption dictionary from the table: the table rebuilt from the objects finds it,
// and the pages read as those of the file whole, or the file asks for its password.
TEST(PdfTextLayer, AnEncryptedFileBehindASelfPointingSectionReadsAsWhole) {
  const std::string pdf = one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (Jean Dupont) Tj ET"});
  const std::optional<std::string> restricted =
      encrypted(pdf, "--encrypt '' proprio 256 --print=none --modify=none --");
  ASSERT_TRUE(restricted) << "qpdf could not encrypt";
  const std::string self_pointing = testing::with_empty_self_pointing_section(*restricted);
  EXPECT_EQ(text_of(self_pointing), "Jean Dupont");
  // With the catalogue named, the table gives the page, its content unreadable without the
  // encryption: the rebuilt table's reading is chosen for its content.
  const std::size_t size = self_pointing.find(" /Prev ");
  ASSERT_NE(size, std::string::npos);
  const std::size_t catalogue = restricted->find("/Root", restricted->rfind("trailer"));
  const std::string root =
      restricted->substr(catalogue, restricted->find(" R", catalogue) + 2 - catalogue);
  std::string named = self_pointing;
  named.insert(size, " " + root);
  EXPECT_EQ(text_of(named), "Jean Dupont");

  const std::optional<std::string> protected_file = encrypted(pdf, "--encrypt secret owner 256 --");
  ASSERT_TRUE(protected_file);
  EXPECT_EQ(
      open_pdf_bytes(shared_engine(), testing::with_empty_self_pointing_section(*protected_file))
          .error(),
      "Ce PDF est protégé par un mot de passe.");
}

TEST(PdfTextLayer, AnOwnerPasswordAloneDoesNotStopReading) {
  EXPECT_EQ(text_of(read_file(fixtures / "owner-password-only.pdf")), "Dossier confidentiel");
}

PageChar boxed(std::string text, float left, float bottom, float right, float top) {
  return PageChar{.text = std::move(text), .box = document::Box{left, bottom, right, top}};
}

PageChar generated(std::string text) {
  return PageChar{.text = std::move(text), .generated = true};
}

TEST(SpanRects, OneRectanglePerLineRunOfBoxedCharacters) {
  const std::vector<PageChar> two_lines = {
      boxed("a", 10, 700, 16, 710), boxed("b", 16, 700, 22, 710), generated("\r"), generated("\n"),
      boxed("c", 10, 680, 16, 690), boxed("d", 16, 680, 22, 690)};
  const std::vector<PageChar> leading_space = {boxed(" ", 4, 700, 10, 710),
                                               boxed("a", 10, 700, 16, 710)};
  const std::vector<PageChar> space_after_line_end = {boxed("a", 10, 700, 16, 710), generated("\r"),
                                                      generated("\n"), boxed(" ", 10, 680, 14, 690),
                                                      boxed("b", 14, 680, 20, 690)};
  const std::vector<PageChar> going_left = {boxed("a", 100, 700, 106, 710),
                                            boxed("b", 50, 700, 56, 710),
                                            boxed("c", 99.5f, 700, 105, 710)};
  struct Case {
    const char* name;
    const std::vector<PageChar>& chars;
    std::size_t first, end;
    std::vector<SpanRect> expected;
  };
  const Case cases[] = {
      {"two lines", two_lines, 0, 6, {{{10, 700, 22, 710}, 0}, {{10, 680, 22, 690}, 4}}},
      {"end past the last character", two_lines, 3, 100, {{{10, 680, 22, 690}, 4}}},
      {"first at end", two_lines, 2, 2, {}},
      {"first past the last character", two_lines, 9, 12, {}},
      {"white space first is skipped", leading_space, 0, 2, {{{10, 700, 16, 710}, 1}}},
      {"white space after a line end opens its own rectangle",
       space_after_line_end,
       0,
       5,
       {{{10, 700, 16, 710}, 0}, {{10, 680, 20, 690}, 3}}},
      {"more than a point to the left opens a rectangle",
       going_left,
       0,
       3,
       {{{100, 700, 106, 710}, 0}, {{50, 700, 105, 710}, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<SpanRect> rects = span_rects(c.chars, c.first, c.end);
    ASSERT_EQ(rects.size(), c.expected.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(rects[i].box, c.expected[i].box);
      EXPECT_EQ(rects[i].first, c.expected[i].first);
    }
  }
}

// Lines and words group along each character's baseline, whichever way it runs on the
// displayed page: a turned page, or text turned on the page.
TEST(SpanRects, ALineAtAnAngleIsOneRectangleAndItsWordsAreWords) {
  struct Case {
    const char* name;
    std::string page_entries;
    std::string text_matrix;
  };
  const Case cases[] = {
      {"level", "", "1 0 0 1 72 700"},
      {"page turned a quarter", "/Rotate 90", "1 0 0 1 72 700"},
      {"page turned three quarters", "/Rotate 270", "1 0 0 1 72 700"},
      {"text turned upwards", "", "0 1 -1 0 300 100"},
      {"text upside down", "", "-1 0 0 -1 500 400"},
      {"text at 30 degrees", "", "0.866 0.5 -0.5 0.866 100 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf =
        one_page_pdf({.content = "BT /F1 12 Tf 14 TL " + c.text_matrix +
                                 " Tm (Jean Dupont) Tj T* (12 rue des Lilas, Lyon) Tj ET",
                      .page_entries = c.page_entries});
    const std::vector<PageChar> chars = chars_of(pdf);
    const std::vector<SpanRect> lines = span_rects(chars, 0, chars.size());
    ASSERT_EQ(lines.size(), 2u);
    std::pmr::monotonic_buffer_resource memory;
    const std::vector<SpanRect> kept =
        KeptPage(chars, &memory).places().span_rects(0, chars.size());
    ASSERT_EQ(kept.size(), 2u) << "what an analysis keeps groups the same lines";
    EXPECT_EQ(kept[1].first, lines[1].first);
    for (std::size_t i = 0; i < chars.size(); ++i) {
      if (!chars[i].box) continue;
      const document::Box& line = lines[i < lines[1].first ? 0 : 1].box;
      const document::Box& box = *chars[i].box;
      EXPECT_TRUE(line[0] <= box[0] + 0.01f && line[1] <= box[1] + 0.01f &&
                  box[2] <= line[2] + 0.01f && box[3] <= line[3] + 0.01f)
          << chars[i].text << " outside its line";
    }
    const auto words = word_boxes(shared_engine(), pdf, 0);
    ASSERT_TRUE(words) << words.error();
    EXPECT_EQ(words->size(), 7u);
  }
}

TEST(PdfTextLayer, WordLikeCharacters) {
  for (const char* text : {"a", "É", "7", "-", "'", "’", "ß"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(is_word_like(PageChar{.text = text}));
  }
  for (const char* text : {" ", ".", "", "@", "\u00A0"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(is_word_like(PageChar{.text = text}));
  }
  EXPECT_FALSE(is_word_like(generated("a")));
}

TEST(PdfTextLayer, VisibleCharacters) {
  EXPECT_TRUE(is_visible(PageChar{.text = "a"}));
  EXPECT_TRUE(is_visible(PageChar{.text = "."}));
  EXPECT_FALSE(is_visible(PageChar{.text = " "}));
  EXPECT_FALSE(is_visible(PageChar{.text = "\u00A0"}));
  EXPECT_FALSE(is_visible(generated("a")));
}

TEST(DocumentHash, SipHash13OfTheLengthThenTheBytes) {
  // Reference values from CPython's own SipHash-1-3 under a zero key
  // (PYTHONHASHSEED=0) over the 8-byte length and the bytes.
  std::string counting(64, '\0');
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<char>(i);
  EXPECT_EQ(document_hash(""), 0xbd60acb658c79e45u);
  EXPECT_EQ(document_hash("%PDF-1.7"), 0x718756845a9d1c7eu);
  EXPECT_EQ(document_hash(counting), 0x47ee413eb5b62e62u);
}

}  // namespace
}  // namespace zephane::pdf
