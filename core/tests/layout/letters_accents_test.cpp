// Accents drawn as glyphs of their own are composed with the letter they are drawn over, as
// TeX in its default encoding draws every accented letter; an accent drawn in its own
// advance, or over what Unicode has no letter for, stays a character.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "letters_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

constexpr float size = 10;

// Glyphs of `word` from x = 100, where "[´e]" is a letter with an accent drawn over it the
// way TeX's \accent draws it: the accent first, centred over the letter, `rise` em higher,
// then the pen moved back for the letter.
std::vector<Glyph> tex_word(std::string_view word, float rise = 0) {
  std::vector<Glyph> glyphs;
  float x = 100;
  const std::u32string chars = decoded(word);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    std::string one;
    if (chars[i] == U'[') {
      std::string accent, letter;
      append_utf8(accent, chars[i + 1]);
      append_utf8(letter, chars[i + 2]);
      const float letter_width = proportional_advance(chars[i + 2]);
      const float accent_width = 0.5f;
      glyphs.push_back({accent, x + (letter_width - accent_width) / 2 * size, accent_width, rise});
      glyphs.push_back({letter, x, letter_width});
      x += letter_width * size;
      i += 3;
      continue;
    }
    append_utf8(one, chars[i]);
    glyphs.push_back({one, x, proportional_advance(chars[i])});
    x += proportional_advance(chars[i]) * size;
  }
  return glyphs;
}

struct Case {
  const char* name;
  std::vector<Glyph> glyphs;
  std::string letters;
  std::size_t marks;
};

TEST(Letters, AnAccentDrawnOverItsLetterIsComposedWithIt) {
  // A combining acute drawn after its "e", without an advance of its own.
  std::vector<Glyph> combining = set_line(100, size, "Rene", 0.3f);
  combining.push_back({"\u0301", combining.back().x + 5.2f, 0});
  std::vector<Glyph> typed_apostrophe = set_line(100, size, "l\u00B4ecole", 0.3f);
  const Case cases[] = {
      {"diaeresis", tex_word("Ga[¨e]lle"), "Gaëlle", 1},
      {"acute and grave", tex_word("H[´e]l[`e]ne Gu[´e]guen"), "Hélène Guéguen", 3},
      {"circumflex", tex_word("Ch[ˆa]teaulin"), "Châteaulin", 1},
      {"over a capital, raised", tex_word("[´E]glise", 0.25f), "Église", 1},
      {"cedilla on the baseline", tex_word("Fran[¸c]oise"), "Françoise", 1},
      {"tilde", tex_word("I[˜n]aki"), "Iñaki", 1},
      {"caron", tex_word("Dvo[ˇr][´a]kov[´a]"), "Dvořákov\u00E1", 3},
      {"ring", tex_word("[˚A]ke", 0.25f), "Åke", 1},
      {"over a dotless i", tex_word("na[ˆı]ve"), "naîve", 1},
      {"combining, after its letter", combining, "René", 1},
      {"in its own advance, typed for an apostrophe", typed_apostrophe, "l\u00B4ecole", 0},
      {"over a digit, which has no accented form", tex_word("[´1]2"), "\u00B412", 0},
      {"a tilde and a circumflex of a text", set_line(100, size, "~/notes 2^3", 0.3f), "~/notes2^3",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<zpe_raw_char> chars;
    for (const Glyph& g : c.glyphs) chars.push_back(raw_glyph(g, 700, size));
    zpe_marks marks{};
    const std::size_t count = zpe_make_letters(chars.data(), chars.size(), &marks);
    EXPECT_EQ(text_of(chars.data(), count), c.letters);
    EXPECT_EQ(marks.count, c.marks);
    zpe_free_marks(&marks);
  }
}

// Each mark hangs from its letter, in the order they were drawn, and keeps its glyph.
TEST(Letters, TheAccentsAreMarksOfTheirLetters) {
  std::vector<zpe_raw_char> chars;
  std::uint32_t glyph = 0;
  for (const Glyph& g : tex_word("Dvo[ˇr][´a]k")) {
    chars.push_back(raw_glyph(g, 700, size));
    chars.back().out.glyph = glyph++;
  }
  zpe_marks marks{};
  const std::size_t count = zpe_make_letters(chars.data(), chars.size(), &marks);
  ASSERT_EQ(text_of(chars.data(), count), "Dvořák");
  ASSERT_EQ(marks.count, 2u);
  const zpe_raw_char& r = chars[3];
  ASSERT_NE(r.mark, 0u);
  EXPECT_EQ(marks.items[r.mark - 1].out.code_point, 0x2C7u);
  EXPECT_EQ(marks.items[r.mark - 1].out.glyph, 3u);
  EXPECT_EQ(marks.items[r.mark - 1].mark, 0u);
  EXPECT_EQ(chars[3].out.glyph, 4u);
  EXPECT_EQ(marks.items[chars[4].mark - 1].out.code_point, 0xB4u);
  zpe_free_marks(&marks);
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
