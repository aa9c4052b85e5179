// A block floated beside a letter's body, as an HTML printer lays out a sidebar: the body is
// read whole, its paragraph going on under the block at its own line spacing, and the block
// apart, its lines wrapping at the page's margin.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "layout_cases.h"

namespace zephane::pdf::layout_testing {
namespace {

const std::string body =
    "Afin de préparer cet entretien, nous vous remercions de bien vouloir rassembler les "
    "relevés de vos comptes, vos derniers avis d'imposition ainsi que les contrats "
    "d'assurance en cours. Ces documents nous permettront de dresser un bilan précis de votre "
    "situation patrimoniale et de vous proposer une gestion adaptée à vos projets.";

TEST(LayoutFloats, TheBodyGoesOnUnderABlockThatWrapsAtTheMargin) {
  Page page;
  page.sized(595, 842);
  const float left = 63, float_left = 410, margin = 532, step = 14;
  // The body beside the block, then under it across the page.
  const std::vector<std::string> beside = page.wrapped(float_left - 40 - left, body);
  const std::size_t kept = 5;
  std::string rest;
  for (std::size_t i = kept; i < beside.size(); ++i) rest += (rest.empty() ? "" : " ") + beside[i];
  float y = 760;
  for (std::size_t i = 0; i < kept; ++i, y -= step) page.text({{left, y, beside[i]}});
  page.paragraph(left, y, margin - left, step, rest);
  // The block: a rule down its left side, its lines 13 points apart.
  std::vector<std::string> block = {"Votre interlocutrice"};
  for (const std::string& line : page.wrapped(margin - float_left, "Mme Solenn Tanguy-Le Roux")) {
    block.push_back(line);
  }
  block.insert(block.end(), {"Tél. : 02 40 35 71 28", "3 quai de la Fosse", "44000 Nantes"});
  ASSERT_EQ(block.size(), 6u) << "the name wraps once in the block";
  page.lines(float_left, 761, 13, block);
  page.rule(float_left - 6, 761 - 13 * 6, float_left - 5.4f, 772);

  const std::string read = page.read();
  std::vector<std::string> lines;
  std::istringstream in(read);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto has_line = [&](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  };
  EXPECT_TRUE(has_line(body)) << read;
  EXPECT_NE(read.find("Mme Solenn Tanguy-Le Roux\nTél. : 02 40 35 71 28\n3 quai de la "
                      "Fosse\n44000 Nantes"),
            std::string::npos)
      << read;
}

}  // namespace
}  // namespace zephane::pdf::layout_testing
