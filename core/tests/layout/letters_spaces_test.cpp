// The spaces of a line whose glyphs are placed one by one: a gap wider than a fraction of the
// size is a word space, however the producer marks it (a glyph drawn for a tab, as a browser
// engine that maps its spaces to tabs draws it, or no glyph at all, as TeX sets its glue);
// kerning is none, and a title spaced letter by letter reads as its words.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "letters_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

constexpr float size = 10;

// The glyphs of `text` from x = 100: `letter_gap` em more than each advance between letters,
// `word_gap` em where `text` has a space, with a glyph for a tab there when `tab` is set.
std::vector<Glyph> placed(std::string_view text, float letter_gap, float word_gap, bool tab) {
  std::vector<Glyph> glyphs;
  float x = 100;
  for (const char32_t c : decoded(text)) {
    if (c == U' ') {
      if (tab) glyphs.push_back({"\t", x, word_gap});
      x += (word_gap - letter_gap) * size;
      continue;
    }
    std::string one;
    append_utf8(one, c);
    glyphs.push_back({one, x, proportional_advance(c)});
    x += (proportional_advance(c) + letter_gap) * size;
  }
  return glyphs;
}

// The line as the text layer reads it: its letters made, then its gaps.
std::string read_line(const std::vector<Glyph>& glyphs) {
  std::vector<zpe_raw_char> chars;
  for (const Glyph& g : glyphs) chars.push_back(raw_glyph(g, 700, size));
  zpe_marks marks{};
  const std::size_t count = zpe_make_letters(chars.data(), chars.size(), &marks);
  zpe_free_marks(&marks);
  std::uint8_t* separations = zpe_gap_separations(chars.data(), count);
  if (separations == nullptr) return "(out of memory)";
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (separations[i] == ZPE_SEPARATE_SPACE) out += ' ';
    if (separations[i] == ZPE_SEPARATE_LINE) out += '\n';
    append_utf8(out, chars[i].out.code_point);
  }
  std::free(separations);
  return out;
}

TEST(Letters, AGapWiderThanAFractionOfTheSizeIsAWordSpace) {
  struct Case {
    const char* name;
    std::string text;
    float letter_gap, word_gap;
    bool tab;
  };
  const Case cases[] = {
      {"a glyph for a tab in each gap", "Mme Maëlle Le Roux", 0, 0.25f, true},
      {"a telephone, a tab in each gap", "02 98 45 12 30", 0, 0.25f, true},
      {"no glyph, TeX's glue", "8 rue des Lilas 29000 Quimper", 0, 0.33f, false},
      {"no glyph, a tightly justified line", "Liste arrêtée par Mme Le Bihan", 0, 0.2f, false},
      {"kerning opens a word a little", "Quimper", 0.05f, 0, false},
      {"kerning closes a word a little", "Quimper", -0.05f, 0, false},
      {"a title spaced letter by letter", "FICHE DE RENSEIGNEMENTS", 0.3f, 1.2f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_line(placed(c.text, c.letter_gap, c.word_gap, c.tab)), c.text);
  }
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
