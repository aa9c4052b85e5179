// The codes of TeX's bitmap fonts and the glyphs named as ligatures, which a font's character
// map does not read: pdfTeX names each bitmap glyph by its code ("/a27") and maps none.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "letters.h"
#include "letters_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

// A font's encoding names: code and name.
struct Named {
  // The code is used as an index into a table of 256 names, so it has to stay below 256.
  unsigned code;
  const char* name;
};

// Spreads the sparse list over a full table of 256 names, in which a code the list leaves out
// stays null. The table holds the caller's pointers and lives only for the call, which returns a
// plain reading.
zpe_code_reading reading_of(const std::vector<Named>& names, bool type3) {
  std::array<const char*, 256> table{};
  for (const Named& n : names) table[n.code] = n.name;
  return zpe_code_reading_of(table.data(), type3 ? 1 : 0);
}

// Turns the answer for one code into text that can be compared. A null answer means the code is
// left to the font's character map and reads as "(mapped)". Otherwise the answer is a list of code
// points ended by zero, gathered as UTF-8.
std::string letters(zpe_code_reading reading, unsigned code, const char* name) {
  const std::uint32_t* read = zpe_code_letters(reading, code, name);
  if (read == nullptr) return "(mapped)";
  std::string out;
  for (; *read != 0; ++read) append_utf8(out, *read);
  return out;
}

// The choice rests on names that repeat their own code. In t1, "a233" at 233 lies past 127 and
// gives T1, and the ".notdef" at 31 does not prevent it. The highest code of ascii_only is 101, so
// only ligatures are read. "a28" at 27 names another code, which leaves the font to its map.
TEST(TexCodes, ABitmapFontIsReadByItsEncoding) {
  const std::vector<Named> t1 = {{27, "a27"}, {31, ".notdef"}, {101, "a101"}, {233, "a233"}};
  const std::vector<Named> ascii_only = {{28, "a28"}, {101, "a101"}};
  struct Case {
    const char* name;
    std::vector<Named> names;
    bool type3;
    zpe_code_reading reading;
  } cases[] = {
      {"codes past 127: T1", t1, true, ZPE_CODES_TEX_T1},
      {"no code past 127: its ligatures alone", ascii_only, true, ZPE_CODES_TEX_LIGATURES},
      {"names of glyphs, not of codes", {{27, "ff"}, {101, "e"}}, true, ZPE_CODES_MAPPED},
      {"a name of another code", {{27, "a28"}}, true, ZPE_CODES_MAPPED},
      {"not a Type 3 font", t1, false, ZPE_CODES_MAPPED},
      {"no names", {}, true, ZPE_CODES_MAPPED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reading_of(c.names, c.type3), c.reading);
  }
}

// Names carry the code in decimal even where the case writes it in hexadecimal: 0xB0 is 176, hence
// "a176". Code 0x13 shows the two TeX readings apart, a guillemet in T1 and mapped with ligatures
// alone. In a mapped font the name decides: code 5 gives "ffi" or "fl" according to its name.
TEST(TexCodes, EachCodeReadsAsItsLetters) {
  struct Case {
    zpe_code_reading reading;
    unsigned code;
    const char* name;
    std::string letters;
  } cases[] = {
      {ZPE_CODES_TEX_T1, 27, "a27", "ff"},
      {ZPE_CODES_TEX_T1, 28, "a28", "fi"},
      {ZPE_CODES_TEX_T1, 29, "a29", "fl"},
      {ZPE_CODES_TEX_T1, 30, "a30", "ffi"},
      {ZPE_CODES_TEX_T1, 31, "a31", "ffl"},
      {ZPE_CODES_TEX_T1, 0xB0, "a176", "ř"},
      {ZPE_CODES_TEX_T1, 0xF7, "a247", "œ"},
      {ZPE_CODES_TEX_T1, 0xDF, "a223", "SS"},
      {ZPE_CODES_TEX_T1, 0x13, "a19", "«"},
      {ZPE_CODES_TEX_T1, 0x01, "a1", "´"},
      {ZPE_CODES_TEX_T1, 0xE9, "a233", "(mapped)"},  // é, as Latin-1 has it
      {ZPE_CODES_TEX_T1, 'e', "a101", "(mapped)"},
      {ZPE_CODES_TEX_LIGATURES, 27, "a27", "ff"},
      {ZPE_CODES_TEX_LIGATURES, 12, "a12", "fi"},  // OT1's
      {ZPE_CODES_TEX_LIGATURES, 0x13, "a19", "(mapped)"},
      {ZPE_CODES_MAPPED, 5, "ffi", "ffi"},
      {ZPE_CODES_MAPPED, 5, "f_l", "fl"},
      {ZPE_CODES_MAPPED, 27, nullptr, "(mapped)"},
      {ZPE_CODES_MAPPED, 'f', "f", "(mapped)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code));
    EXPECT_EQ(letters(c.reading, c.code, c.name), c.letters);
  }
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
