// The second reading of a page (MuPDF's structured text, none of the page reader's
// decisions) on pages printed as users print them. The fixtures in fixtures/second_reading/
// were made once from the files beside them:
//   wkhtmltopdf -q letter.html letter-wkhtmltopdf.pdf           (wkhtmltopdf 0.12.6)
//   pdflatex dossier.tex                                        (renamed dossier-pdflatex.pdf)
//   chromium --headless --no-pdf-header-footer --print-to-pdf=participants-chromium.pdf
//     participants.html                                         (the same for form.html)
// letter.html is a letter whose glyphs wkhtmltopdf places one by one, with no space glyph
// between words; dossier.tex is set in TeX's OT1 encoding, which draws an accent as a glyph
// of its own over its letter; participants.html a table without rules whose first column
// wraps a name over three lines; form.html a medical certificate with a file number and a
// date stacked 24 points apart in Times 14.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_test_support.h"
#include "zephane/pdf/second_reading.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {
namespace {

using testing::shared_engine;

SecondReading read_again(const std::string& fixture) {
  const std::string bytes =
      testing::read_file(std::string(ZEPHANE_FIXTURES) + "/second_reading/" + fixture);
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), bytes);
  EXPECT_TRUE(document) << document.error();
  if (!document) return {};
  Result<SecondReading> reading = read_page_again(*document, 0);
  EXPECT_TRUE(reading) << reading.error();
  return reading.value_or(SecondReading{});
}

bool holds(const SecondReading& reading, std::string_view part) {
  return reading.text.find(part) != std::string::npos;
}

TEST(SecondReading, MakesWordsAndLettersAsOtherReadersDo) {
  const struct {
    const char* fixture;
    std::vector<std::string> parts;  // each found in the text as it stands
  } cases[] = {
      // Glyphs placed one by one: word spaces from the gaps.
      {"letter-wkhtmltopdf.pdf",
       {"Mme Maëlle Le Roux", "joignable au 02 98 45 12 30", "M. Yann Le Gall\n\n06 12 34 56 78"}},
      // Accents drawn apart are composed with their letters.
      {"dossier-pdflatex.pdf",
       {"Mme Gaëlle Guéguen", "14 allée des Hêtres 29200 Brest", "Mme Hélène Le Bihan",
        "née le 14/03/1990 à Quimper"}},
      // A cell's lines go on from one another; the cells of a row stay apart.
      {"participants-chromium.pdf",
       {"Mme Armelle Kervella-Le Goff\n\n", "Nom\n\nAdresse\n\nTéléphone", "M. Jean Dupont\n\n"}},
      // Stacked values stay apart.
      {"form-chromium.pdf", {"Dossier n° K00012345\n\n23/04/2011\n\n"}},
  };
  for (const auto& c : cases) {
    const SecondReading reading = read_again(c.fixture);
    for (const std::string& part : c.parts) {
      EXPECT_TRUE(holds(reading, part)) << c.fixture << ": " << part << " in " << reading.text;
    }
  }
}

// Every glyph but white space stands for bytes of the text, in its order; an accent drawn
// apart stands for its composed letter, with the letter's glyph.
TEST(SecondReading, EachGlyphStandsForItsCharacters) {
  const SecondReading reading = read_again("dossier-pdflatex.pdf");
  ASSERT_FALSE(reading.glyphs.empty());
  EXPECT_GT(reading.page_height, 700.0f);
  const std::size_t name = reading.text.find("Gaëlle");
  ASSERT_NE(name, std::string::npos);
  std::vector<char32_t> drawn;
  std::vector<std::string> written;
  for (const ReadGlyph& glyph : reading.glyphs) {
    ASSERT_LE(glyph.start, glyph.end);
    ASSERT_LE(glyph.end, reading.text.size());
    if (glyph.start >= name && glyph.end <= name + std::string("Gaëlle").size()) {
      drawn.push_back(glyph.code_point);
      written.push_back(reading.text.substr(glyph.start, glyph.end - glyph.start));
    }
  }
  EXPECT_EQ(drawn, (std::vector<char32_t>{U'G', U'a', U'\u00A8', U'e', U'l', U'l', U'e'}));
  EXPECT_EQ(written, (std::vector<std::string>{"G", "a", "ë", "ë", "l", "l", "e"}));
}

// A finding that runs onto a line it does not take whole ends where that line starts; one
// that takes the lines it runs onto whole stays as it is.
TEST(SecondReading, AFindingEndsWhereTheLineItTakesInPartStarts) {
  SecondReading reading;
  reading.text = "Mme Maëlle Le Roux Chef de service\n\nMme Armelle Kervella-Le Goff\n\nFin";
  const auto at = [&](std::string_view part) {
    return static_cast<std::uint32_t>(reading.text.find(part));
  };
  reading.line_joins = {at(" Chef"), at(" Kervella"), at(" Goff")};
  const struct {
    const char* finding;
    std::optional<std::uint32_t> cut;
  } cases[] = {
      {"Maëlle Le Roux Chef", at(" Chef")},
      {"Maëlle Le Roux", std::nullopt},
      {"Armelle Kervella-Le Goff", std::nullopt},
      {"Kervella-Le Goff", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::uint64_t start = reading.text.find(c.finding);
    const std::uint64_t end = start + std::string_view(c.finding).size();
    EXPECT_EQ(line_cut(reading, start, end), c.cut) << c.finding;
  }
}

}  // namespace
}  // namespace zephane::pdf
