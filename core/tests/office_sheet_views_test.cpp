#include <gtest/gtest.h>

#include "office/reading/csv.h"
#include "office_package_builders.h"
#include "zephane/office/sheet_views.h"

namespace zephane::office {
namespace {

using testing::boolean_cell;
using testing::cell_reference;
using testing::inline_cell;
using testing::number_cell;
using testing::read_package;
using testing::shared_cell;
using testing::workbook_members;

std::vector<document::TextBlock> lines(const std::vector<std::string>& texts) {
  std::vector<document::TextBlock> blocks;
  for (const std::string& text : texts) {
    blocks.push_back({static_cast<std::uint32_t>(blocks.size()), "", text});
  }
  return blocks;
}

// Rows 1 to 1500 of column A, and a value in column 61 of row 3.
std::string long_sheet() {
  std::string cells;
  for (int row = 1; row <= 1500; ++row) cells += shared_cell(cell_reference('A', row), 0);
  return cells + shared_cell("BI3", 0);
}

TEST(SheetViews, RowWindowAndColumnLimit) {
  const OfficeDocument document = read_package(workbook_members({{"Grand", long_sheet()}}, {"x"}),
                                               document::DocumentKind::excel);
  const std::vector<document::SheetView> views = sheet_views(*document.package());
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].cells.size(), 1000u);
  EXPECT_EQ(views[0].rows, 1000u);
  EXPECT_EQ(views[0].cols, 1u);  // column 61 is counted nowhere but in `truncated`
  EXPECT_EQ(views[0].total_rows, 1500u);
  EXPECT_TRUE(views[0].truncated);

  const std::vector<document::SheetView> later =
      sheet_views(*document.package(), SheetWindow{0, 1001, 2000});
  ASSERT_EQ(later[0].cells.size(), 500u);
  EXPECT_EQ(later[0].cells.front().row, 1001u);
  EXPECT_EQ(later[0].rows, 1500u);
  EXPECT_TRUE(later[0].truncated);  // rows 1 to 1000 lie outside the window
}

TEST(SheetViews, WindowOnOneSheetLeavesTheOthersEmpty) {
  const OfficeDocument document =
      read_package(workbook_members({{"Un", shared_cell("A1", 0)},
                                     {"Deux", shared_cell("B2", 0)},
                                     {"Trois", shared_cell("C3", 0), true}},
                                    {"x"}),
                   document::DocumentKind::excel);
  const std::vector<document::SheetView> views =
      sheet_views(*document.package(), SheetWindow{1, 1, 10});
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0], (document::SheetView{"Un", false, 0, 0, {}, false, 0}));
  EXPECT_EQ(views[2], (document::SheetView{"Trois", true, 0, 0, {}, false, 0}));
  EXPECT_EQ(views[1].cells, (std::vector<document::CellView>{{2, 2, "x", 0, {}, {}}}));
  EXPECT_EQ(views[1].rows, 2u);
  EXPECT_EQ(views[1].cols, 2u);
}

TEST(SheetViews, CellTextsAndTheirBlocks) {
  // Column B is a telephone column, so its number is a paragraph of its own (block 5, after
  // the three shared strings and the two cell texts); the number of column C is not.
  const OfficeDocument document = read_package(
      workbook_members(
          {{"Clients", shared_cell("A1", 0) + shared_cell("B1", 1) + shared_cell("A2", 2) +
                           number_cell("B2", "612345678") + number_cell("C2", "12.5") +
                           boolean_cell("D2", "1") + boolean_cell("E2", "true") +
                           inline_cell("F2", "Libre") + "<c r=\"G2\" t=\"e\"><v>#N/A</v></c>" +
                           number_cell("H2", " ") + "<c r=\"I2\" t=\"str\"><v>Écrit</v></c>"}},
          {"Nom", "Téléphone", "   "}),
      document::DocumentKind::excel);
  const std::vector<document::SheetView> views = sheet_views(*document.package());
  const std::vector<document::CellView> expected = {
      {1, 1, "Nom", 0, {}, {}},
      {1, 2, "Téléphone", 1, {}, {}},
      {2, 2, "612345678", 5, {}, {}},
      {2, 3, "12,5", {}, {}, {}},
      {2, 4, "VRAI", {}, {}, {}},
      {2, 5, "FAUX", {}, {}, {}},
      {2, 6, "Libre", 3, {}, {}},
      {2, 7, "#N/A", {}, {}, {}},
      // A text written in the cell without a formula is a block like an inline string.
      {2, 9, "Écrit", 4, {}, {}},
  };
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].cells, expected);
  EXPECT_EQ(views[0].cols, 9u);
  EXPECT_FALSE(views[0].truncated);
}

TEST(SheetViews, DelimitedFileView) {
  const std::vector<document::TextBlock> blocks =
      lines({"Nom;Prénom;Ville", "Durand;;Lyon", "", "  ", "\"Martin; fils\";Élodie"});
  const document::SheetView view = csv_sheet_view(blocks, ';');
  const std::vector<document::CellView> expected = {
      {1, 1, "Nom", 0, 0, 3},      {1, 2, "Prénom", 0, 4, 10}, {1, 3, "Ville", 0, 11, 16},
      {2, 1, "Durand", 1, 0, 6},   {2, 3, "Lyon", 1, 8, 12},   {5, 1, "Martin; fils", 4, 1, 13},
      {5, 2, "Élodie", 4, 15, 21},
  };
  EXPECT_EQ(view.name, "Tableau");
  EXPECT_FALSE(view.hidden);
  EXPECT_EQ(view.cells, expected);
  EXPECT_EQ(view.rows, 5u);
  EXPECT_EQ(view.cols, 3u);
  EXPECT_EQ(view.total_rows, 5u);
  EXPECT_FALSE(view.truncated);

  const document::SheetView window = csv_sheet_view(blocks, ';', SheetWindow{3, 2, 4});
  EXPECT_EQ(window.cells.size(), 2u);
  EXPECT_EQ(window.total_rows, 5u);
  EXPECT_TRUE(window.truncated);

  std::string wide;
  for (int i = 0; i < 61; ++i) wide += "v;";
  const document::SheetView columns = csv_sheet_view(lines({wide}), ';');
  EXPECT_EQ(columns.cells.size(), 60u);
  EXPECT_EQ(columns.cols, 60u);
  EXPECT_TRUE(columns.truncated);
}

}  // namespace
}  // namespace zephane::office
