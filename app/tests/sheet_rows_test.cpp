// Rows of a sheet served page by page beyond those the analysis carries.

#include <gtest/gtest.h>

#include <string>

#include "app_test_support.h"

namespace zephane::app::testing {
namespace {

// Asks the dispatcher for ranges of rows from opened workbooks and delimited files and checks what
// comes back, including ranges past either end. The tests go through one helper that returns the
// raw Reply, so a test can compare a refusal's text or pass the reply to answer_of for its JSON. A
// document must be opened on the same harness first, because the command reads whichever one is
// active.
Reply rows(CommandHarness& commands, std::uint32_t sheet, std::uint32_t first, std::uint32_t last) {
  return commands.call("cellules_onglet", {{"onglet", sheet}, {"debut", first}, {"fin", last}});
}

TEST(SheetRows, ALargeSheetIsServedInPagesOfAThousandRows) {
  CommandHarness commands;
  const Json opened =
      answer_of(commands.call("ouvrir_document", {{"path", app_fixture("grand-tableau.xlsx")}}));
  const Json& sheet = opened["analysis"]["sheets"][0];
  EXPECT_EQ(sheet["total_rows"], 2500);
  EXPECT_EQ(sheet["truncated"], true);

  EXPECT_EQ(answer_of(rows(commands, 0, 1, 1000)), sheet["cells"]);
  std::size_t served = 0;
  // Pages start at rows 1, 1001 and 2001; std::min cuts the last one to 2001..2500.
  for (std::uint32_t page = 0; page * 1000 < 2500; ++page) {
    const std::uint32_t first = page * 1000 + 1;
    const Json cells = answer_of(rows(commands, 0, first, std::min(first + 999, 2500u)));
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front()["row"], first);
    EXPECT_EQ(cells.front()["text"], "Ligne " + std::to_string(first));
    EXPECT_FALSE(cells.front().contains("start"));
    for (const Json& cell : cells) EXPECT_LE(cell["col"], 60) << cell;
    served += cells.size();
  }
  // Each row holds two cells within the first 60 columns, so 2500 rows give 5000 cells.
  EXPECT_EQ(served, 2 * 2500u);
  // A last row past the end is clipped: 2001..3000 yields rows 2001 to 2500 only.
  EXPECT_EQ(answer_of(rows(commands, 0, 2001, 3000)).size(), 2 * 500u);
  // Rows count from 1, so asking from row 0 adds nothing.
  EXPECT_EQ(answer_of(rows(commands, 0, 0, 1)), answer_of(rows(commands, 0, 1, 1)));
  EXPECT_EQ(answer_of(rows(commands, 0, 0, 1)).size(), 2u);
  // A reversed range is an empty answer, not an error.
  EXPECT_EQ(rows(commands, 0, 50, 10).text, "[]");
  const Json seventh = answer_of(rows(commands, 0, 7, 7));
  ASSERT_EQ(seventh.size(), 2u) << "the cell in column 61 is left out";
  EXPECT_EQ(seventh[1]["col"], 2);
}

TEST(SheetRows, SheetsAreAddressedByPositionHiddenOnesIncluded) {
  CommandHarness commands;
  const Json opened =
      answer_of(commands.call("ouvrir_document", {{"path", app_fixture("grand-tableau.xlsx")}}));
  const Json hidden = answer_of(rows(commands, 1, 1, 1000));
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden[0]["text"], "Feuille masquée");
  // A cell's block is an index into the analysis's blocks, for hidden sheets too.
  EXPECT_EQ(opened["analysis"]["blocks"][hidden[0]["block"].get<std::size_t>()]["text"],
            "Feuille masquée");
  const Json third = answer_of(rows(commands, 2, 1, 1000));
  ASSERT_EQ(third.size(), 2u);
  EXPECT_EQ(third[1]["text"], "Dernière ligne");
  EXPECT_EQ(rows(commands, 3, 1, 1000).text, "Onglet introuvable");
}

TEST(SheetRows, ADelimitedFileAnswersItsOneTableForEverySheet) {
  CommandHarness commands;
  const Json opened =
      answer_of(commands.call("ouvrir_document", {{"path", app_fixture("clients.csv")}}));
  const Json first = answer_of(rows(commands, 0, 1, 1000));
  EXPECT_EQ(first, opened["analysis"]["sheets"][0]["cells"]);
  // The sheet number is ignored here: 7 answers the same as 0, where a workbook would refuse it.
  EXPECT_EQ(answer_of(rows(commands, 7, 1, 1000)), first);
  EXPECT_EQ(first[4]["start"], 14);
}

TEST(SheetRows, OnlyWorkbooksAndDelimitedFilesHaveRows) {
  CommandHarness commands;
  EXPECT_EQ(rows(commands, 0, 1, 10).text, "Aucun document ouvert.");
  ASSERT_NE(open_id(commands, app_fixture("convocation.docx")), 0u);
  EXPECT_EQ(rows(commands, 0, 1, 10).text, "Classeur Excel attendu.");
  ASSERT_NE(open_id(commands, app_fixture("trois-pages.pdf")), 0u);
  EXPECT_EQ(rows(commands, 0, 1, 10).text, "Classeur Excel attendu.");
}

}  // namespace
}  // namespace zephane::app::testing
