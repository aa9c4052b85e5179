// A word cut at a line's end goes on on the next line, wherever the line ends. The hyphen
// that the line's end added (before a word of small letters, or a soft hyphen) is no letter
// of the word; a compound name's own hyphen, or one before a capital or an address, stays. A word
// cut at the foot of a column goes on at the head of the next.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

constexpr float size = 11;
constexpr float step = 13.6f;

TEST(Letters, AWordCutAtALinesEndReadsWhole) {
  struct Case {
    std::string cut, rest;  // the last word of a line, the first of the next
    std::string text;
  };
  const Case cases[] = {
      {"Ke-", "rangal,", "Mme Armelle Kerangal, qui"},
      {"Ker\u00AD", "angal,", "Mme Armelle Kerangal, qui"},
      {"Gall-", "Quéré,", "Mme Armelle Gall-Quéré, qui"},
      // Before a small letter, a name's own hyphen cannot be told from one the line's end
      // added: the name reads without it, and is tied to its hyphenated form elsewhere.
      {"Gall-", "quéré,", "Mme Armelle Gallquéré, qui"},
      {"Pont-", "l’Abbé,", "Mme Armelle Pont-l’Abbé, qui"},
      {"finistere-", "habitat.fr", "Mme Armelle finistere-habitat.fr qui"},
      // A number cut at its own hyphen goes on in its digits, its hyphen kept.
      {"2023-", "2024,", "Mme Armelle 2023-2024, qui"},
      {"14-03-", "1990,", "Mme Armelle 14-03-1990, qui"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    Page page(size);
    // The line is far from full: the hyphen alone says the word goes on.
    page.lines(56, 700, step,
               {"Le conseil entend d’abord la", "présidente, Mme Armelle " + c.cut,
                c.rest + " qui représente les parents", "d’élèves de l’école."});
    const std::string read = page.read();
    EXPECT_NE(read.find(c.text), std::string::npos) << read;
  }
}

TEST(Letters, AWordCutAtTheFootOfAColumnGoesOnAtTheHeadOfTheNext) {
  Page page(size);
  const std::vector<std::string> left = {"Les comptes de la kermesse", "sont présentés par le",
                                         "bureau. La tombola, tenue", "par les élèves de CM2 et",
                                         "leur enseignant, M. Gwen-"};
  const std::vector<std::string> right = {"dal Le Meur, a rapporté de", "quoi financer la sortie",
                                          "de fin d’année au musée. Le", "reste servira à l’achat",
                                          "de livres pour l’école."};
  page.lines(56, 700, step, left).lines(56 + 150 + 18, 700, step, right);
  const std::string read = page.read();
  EXPECT_NE(read.find("M. Gwendal Le Meur, a rapporté"), std::string::npos) << read;
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
