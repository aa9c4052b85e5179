/*
 * Checks how a full analysis is cut down to what the first screen shows. Each test builds an
 * analysis larger than the limit for its format, passes it to first_screen_of and counts what is
 * left: pages limit a PDF, rows a sheet and blocks a text. Detections must follow the content they
 * belong to, while figures that describe the whole document stay untouched.
 */
#include "command/first_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zephane::app {
namespace {

using document::Analysis;
using document::CellView;
using document::Detection;
using document::SheetView;
using document::TextBlock;

Detection detection(std::string id, std::uint16_t page, std::optional<std::uint32_t> block) {
  return {.id = std::move(id), .page = page, .block = block};
}

// "p0", "d12", …
std::string numbered(const char* prefix, std::size_t number) {
  std::string id = prefix;
  id += std::to_string(number);
  return id;
}

std::vector<std::string> ids_of(const Analysis& analysis) {
  std::vector<std::string> ids;
  for (const Detection& d : analysis.detections) ids.push_back(d.id);
  return ids;
}

TEST(FirstScreen, APdfKeepsEveryPageAndItsFirstPagesDetections) {
  Analysis analysis{.format = "pdf"};
  for (std::uint16_t page = 0; page < 6; ++page) {
    analysis.pages.push_back({.index = page});
    analysis.detections.push_back(detection(numbered("p", page), page, std::nullopt));
  }
  // Six pages with one detection each: those of pages 0 to 2 stay, and the rest go.
  const Analysis first = first_screen_of(analysis);
  EXPECT_EQ(ids_of(first), (std::vector<std::string>{"p0", "p1", "p2"}));
  Analysis rest = first;
  // Putting the full detections back must give the original again, so any other member that was
  // cut would show up here.
  rest.detections = analysis.detections;
  EXPECT_EQ(rest, analysis) << "only the detections are left out";
}

TEST(FirstScreen, ASheetKeepsItsFirstRowsWithTheirBlocksAndDetections) {
  Analysis analysis{.format = "csv"};
  SheetView sheet{.name = "Tableau", .rows = 300, .cols = 1, .total_rows = 300};
  for (std::uint32_t row = 1; row <= 300; ++row) {
    // Rows count from 1 and blocks from 0: row 5 has block 4, and row 120, the last one kept, has
    // block 119.
    sheet.cells.push_back({.row = row, .col = 1, .text = "x", .block = row - 1});
    analysis.blocks.push_back({.index = row - 1, .label = "", .text = "x"});
    analysis.detections.push_back(detection(numbered("d", row), 0, row - 1));
  }
  // This block belongs to no cell, so the row limit must not remove it: 120 blocks of cells and
  // this one make 121.
  analysis.blocks.push_back({.index = 300, .label = "Noms des onglets", .text = "Tableau"});
  // The detections of a column found by its header come after all the others.
  analysis.detections.push_back(detection("column-5", 0, 4));
  // Block 249 is row 250, past the limit, so this detection goes although "column-5", next to it
  // in the list, stays.
  analysis.detections.push_back(detection("column-250", 0, 249));
  Detection picked = detection("picked", 0, std::nullopt);
  // A detection with no block, tied to a cell of the first sheet instead. Row 200 is beyond the
  // kept rows, yet it must remain.
  picked.cell = "0!A200";
  analysis.detections.push_back(picked);
  analysis.sheets = {sheet, sheet};

  const Analysis first = first_screen_of(analysis);
  ASSERT_EQ(first.sheets.size(), 2u);
  EXPECT_EQ(first.sheets[0].cells.size(), 120u);
  EXPECT_EQ(first.sheets[0].rows, 300u) << "the sheet's own figures stay";
  EXPECT_EQ(first.sheets[1].cells.size(), 0u);
  EXPECT_EQ(first.sheets[1].name, "Tableau");
  ASSERT_EQ(first.blocks.size(), 121u);
  EXPECT_EQ(first.blocks.back().label, "Noms des onglets");
  const auto ids = ids_of(first);
  // The 120 rows kept, "column-5" and "picked" make 122, still in their original order.
  ASSERT_EQ(ids.size(), 122u);
  EXPECT_EQ(ids.at(120), "column-5");
  EXPECT_EQ(ids.at(121), "picked") << "a cell chosen whole stays with its sheet";
}

TEST(FirstScreen, ASheetThatStartsLowKeepsItsFirstRowOfCells) {
  Analysis analysis{.format = "xlsx"};
  analysis.blocks = {{.index = 0, .label = "Cellules", .text = "x"}};
  // The only cell lies at row 500, so a limit counted from row 1 would leave the sheet blank.
  analysis.sheets = {{.name = "A", .cells = {{.row = 500, .col = 2, .text = "x", .block = 0}}}};
  const Analysis first = first_screen_of(analysis);
  EXPECT_EQ(first.sheets[0].cells.size(), 1u);
  EXPECT_EQ(first.blocks.size(), 1u);
}

TEST(FirstScreen, ATextKeepsItsFirstBlocksAndTheirDetections) {
  Analysis analysis{.format = "docx"};
  for (std::uint32_t n = 0; n < 500; ++n) {
    analysis.blocks.push_back({.index = n, .label = "", .text = "x"});
    analysis.detections.push_back(detection(numbered("b", n), 0, n));
  }
  const Analysis first = first_screen_of(analysis);
  // Blocks 0 to 199 stay, each with its one detection, so both counts are 200.
  EXPECT_EQ(first.blocks.size(), 200u);
  EXPECT_EQ(first.detections.size(), 200u);
}

}  // namespace
}  // namespace zephane::app
