/*
 * Covers the three steps of reading a delimited file: choosing the delimiter from the first line
 * that is not blank, cutting a line into field ranges, and taking the text of a range. Ranges
 * count characters and exclude their end.
 */
#include <gtest/gtest.h>

#include "office/reading/csv.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

std::vector<document::TextBlock> lines(const std::vector<std::string>& texts) {
  std::vector<document::TextBlock> blocks;
  for (const std::string& text : texts) {
    blocks.push_back({static_cast<std::uint32_t>(blocks.size()), "", text});
  }
  return blocks;
}

TEST(DelimitedText, DelimiterOfTheFirstNonBlankLine) {
  // The most frequent candidate outside quotes wins: "a,b;c,d" has two commas against one
  // semicolon. The ties show comma after semicolon, tab after comma and pipe after semicolon. With
  // no candidate at all the answer is the semicolon, and a line holding just a tab counts as
  // blank.
  const std::pair<std::vector<std::string>, char> cases[] = {
      {{"Nom;Prénom;Ville"}, ';'},
      {{"a,b;c,d"}, ','},
      {{"\"x;y\",z"}, ','},  // the only semicolon is quoted
      {{"a;b,c"}, ','},      // a tie goes to the later candidate
      {{"a|b;c"}, '|'},
      {{"a\tb,c"}, '\t'},
      {{"a\tb;c;d"}, ';'},
      {{"sans séparateur"}, ';'},
      {{"", "  ", "\t"}, ';'},
      {{}, ';'},
      {{"  ", "a,b", "c;d;e"}, ','},  // blank lines before the header are skipped
  };
  for (const auto& [texts, delimiter] : cases) {
    SCOPED_TRACE(texts.empty() ? std::string("(none)") : texts.back());
    EXPECT_EQ(detect_csv_delimiter(lines(texts)), delimiter);
  }
}

TEST(DelimitedText, FieldRangesOfALine) {
  // The quotes around a field are outside its range, but doubled quotes inside stay as written, so
  // "a""b" gives 1 to 5. An unclosed quote runs to the end of the line, and an empty line still
  // has one empty field.
  const std::pair<std::u32string, std::vector<CharRange>> cases[] = {
      {U"a;\"b;c\";d", {{0, 1}, {3, 6}, {8, 9}}},
      {U"a;", {{0, 1}, {2, 2}}},
      {U"\"a\"\"b\"", {{1, 5}}},
      {U"\"abc", {{1, 4}}},
      {U"", {{0, 0}}},
      {U";", {{0, 0}, {1, 1}}},
      {U"\"a\" x;b", {{1, 2}, {6, 7}}},  // text after a closing quote belongs to no field
      {U"\"a\"", {{1, 2}}},
      {U"Élodie;Martin", {{0, 6}, {7, 13}}},
  };
  for (const auto& [line, ranges] : cases) {
    EXPECT_EQ(split_csv_fields(line, U';'), ranges);
  }
}

TEST(DelimitedText, CollectCharsChecksTheRange) {
  const std::u32string chars = text::decode_chars("\"a\"\"b\";Élodie");
  EXPECT_EQ(collect_chars(chars, {1, 5}).value(), "a\"\"b");
  EXPECT_EQ(collect_chars(chars, {7, 13}).value(), "Élodie");
  EXPECT_EQ(collect_chars(chars, {13, 13}).value(), "");
  // The text has 13 characters, so an end of 14 is too far, while 13 to 13 above is a valid empty
  // range. In the last two pairs the start is greater than the end, where an unsigned length would
  // wrap around.
  for (const CharRange bad : {CharRange{7, 14}, CharRange{5, 4}, CharRange{UINT64_MAX, 2}}) {
    const auto text = collect_chars(chars, bad);
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error(), "Plage de caractères invalide : elle sort du texte.");
  }
}

}  // namespace
}  // namespace zephane::office
