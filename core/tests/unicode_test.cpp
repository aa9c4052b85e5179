/*
 * Checks the UTF-8 and character helpers: classes and case of code points, decomposition, stepping
 * through a text, white space, and decoding of damaged or Windows-1252 bytes. Positions are byte
 * offsets while counts are in characters, and a bad byte counts as one character instead of
 * stopping the walk.
 */
#include "zephane/text/unicode.h"

#include <gtest/gtest.h>

namespace zephane::text {
namespace {

TEST(Unicode, CharacterClassesFollowTheCharacterDatabase) {
  EXPECT_TRUE(is_white_space(U'\u00A0'));
  EXPECT_TRUE(is_white_space(U'\u202F'));
  EXPECT_FALSE(is_white_space(U'\u200B'));
  EXPECT_TRUE(is_mark(U'\u0301'));
  EXPECT_TRUE(is_letter(U'é'));
  EXPECT_FALSE(is_letter(U'1'));
  EXPECT_TRUE(is_alphanumeric(U'\u00BD'));  // No
  EXPECT_TRUE(is_alphanumeric(U'\u2163'));  // Nl
  EXPECT_FALSE(is_alphanumeric(U'-'));
  EXPECT_TRUE(is_upper(U'É'));
  EXPECT_TRUE(is_lower(U'ß'));
  EXPECT_FALSE(is_upper(U'1'));
  // simple_lower maps one code point to one; the full mappings work on strings because the length
  // can change, as when ß becomes SS.
  EXPECT_EQ(simple_lower(U'\u03A3'), U'\u03C3');
  EXPECT_EQ(to_upper_full("straße"), "STRASSE");
  EXPECT_EQ(to_lower_full("ÉLODIE"), "élodie");
}

TEST(Unicode, DecompositionAndIteration) {
  EXPECT_EQ(nfd("é"), "e\u0301");
  // Only canonical decomposition is done, so the fi ligature stays whole.
  EXPECT_EQ(nfd("\uFB01"), "\uFB01");
  // The characters start at bytes 0, 1, 3 and 6 of 10, so byte 2 lies inside é.
  const std::string text = "aé€😀";
  EXPECT_EQ(count_chars(text), 4u);
  EXPECT_EQ(next_boundary(text, 1), 3u);
  EXPECT_EQ(previous_boundary(text, 3), 1u);
  EXPECT_EQ(previous_boundary(text, text.size()), 6u);
  EXPECT_FALSE(is_boundary(text, 2));
  EXPECT_EQ(decode_at(text, 6).code_point, U'😀');
}

TEST(Unicode, TrimRemovesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim_white_space("\u00A0 Jean Dupont\t\u202F"), "Jean Dupont");
  EXPECT_EQ(trim_white_space(" \n "), "");
  EXPECT_EQ(trim_white_space("\u200BX"), "\u200BX");
}

TEST(Unicode, InvalidBytesNeverStallAWalk) {
  // 0xC3 opens a two-byte sequence that ( cannot continue, so it is replaced alone and ( survives.
  const std::string bad = "a\xC3(\xFF";
  EXPECT_FALSE(is_valid_utf8(bad));
  EXPECT_TRUE(is_valid_utf8("\xEF\xBF\xBD ok"));
  EXPECT_EQ(decode_utf8_lossy(bad), "a\uFFFD(\uFFFD");
  EXPECT_EQ(count_chars(bad), 4u);
}

// In Latin-1 the bytes 0x80, 0x92 and 0x9C are control characters, so decoding by that table would
// lose €, ’ and œ.
TEST(Unicode, Windows1252KeepsTypographicCharacters) {
  EXPECT_EQ(decode_windows_1252("l\x92\xE9t\xE9 \x80 \x9C"), "l’été € œ");
}

TEST(Unicode, CollapseMakesEachRunOfWhiteSpaceOneSpace) {
  // Some literals are split because a hex escape takes in any hex digits after it: in \xA0Dupont
  // the D would become part of the number.
  const struct {
    const char* text;
    const char* collapsed;
  } cases[] = {
      {"Jean  Dupont", "Jean Dupont"},
      {"Jean\xC2\xA0"
       "Dupont",
       "Jean Dupont"},                                      // no-break space
      {"  \tJean\r\n Dupont \xE2\x80\xAF", "Jean Dupont"},  // narrow no-break space
      {"\xE3\x80\x80"
       "a\xE2\x80\xA8"
       "b\xC2\x85"
       "c",
       "a b c"},  // ideographic, line sep, NEL
      {"a\xE2\x80\x8B"
       "b",
       "a\xE2\x80\x8B"
       "b"},  // a zero-width space is no white space
      {" \n\t ", ""},
      {"", ""},
      {"\xFF x", "\xFF x"},  // bad bytes are kept as they are
  };
  for (const auto& c : cases) EXPECT_EQ(collapse_white_space(c.text), c.collapsed) << c.text;
}

}  // namespace
}  // namespace zephane::text
