/*
 * Checks the sheet views built from workbooks and delimited files, then the pages of rows read
 * later from an analysis. Workbooks are assembled in memory from cell snippets, and a snippet made
 * by shared_cell refers to the list of shared strings by index. A view is cut to a window of rows
 * and columns, while sheet_page reaches rows beyond it, so the tests compare cells, counts and
 * `truncated` together. The last test ties the two: the first page must equal the cells of the
 * view.
 */
#include <gtest/gtest.h>

#include "office/reading/csv.h"
#include "office_package_builders.h"
#include "zephane/office/analysis.h"
#include "zephane/office/sheet_views.h"

namespace zephane::office {
namespace {

using testing::boolean_cell;
using testing::cell_reference;
using testing::inline_cell;
using testing::make_package;
using testing::number_cell;
using testing::read_package;
using testing::shared_cell;
using testing::workbook_members;

std::vector<document::TextBlock> lines(const std::vector<std::string>& texts) {
  std::vector<document::TextBlock> blocks;
  for (const std::string& text : texts) {
    // Numbers the blocks from 0 in line order; the expected cells refer to these numbers.
    blocks.push_back({static_cast<std::uint32_t>(blocks.size()), "", text});
  }
  return blocks;
}

// Rows 1 to 1500 of column A, and a value in column 61 of row 3.
std::string long_sheet() {
  std::string cells;
  for (int row = 1; row <= 1500; ++row) cells += shared_cell(cell_reference('A', row), 0);
  // BI is column 61 (2 × 26 + 9), one past the limit of 60. The cell comes after row 1500 although
  // it belongs to row 3.
  return cells + shared_cell("BI3", 0);
}

TEST(SheetViews, RowWindowAndColumnLimit) {
  const OfficeDocument document = read_package(workbook_members({{"Grand", long_sheet()}}, {"x"}),
                                               document::DocumentKind::excel);
  const std::vector<document::SheetView> views = sheet_views(*document.package());
  ASSERT_EQ(views.size(), 1u);
  // The view stops at 1000 rows, while total_rows still counts the 1500 of the sheet.
  EXPECT_EQ(views[0].cells.size(), 1000u);
  EXPECT_EQ(views[0].rows, 1000u);
  EXPECT_EQ(views[0].cols, 1u);  // column 61 is counted nowhere but in `truncated`
  EXPECT_EQ(views[0].total_rows, 1500u);
  EXPECT_TRUE(views[0].truncated);
  // Every row is kept for the later pages, but the cell of column 61.
  EXPECT_EQ(views[0].kept.cells().size(), 1500u);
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
  // Each entry gives row, column, text, block, then the start and end in the block, which stay
  // empty for workbook cells. A2 and H2 hold only spaces and give no cell, though the blank shared
  // string still uses up block 2, so "Libre" is block 3. Numbers are shown with a decimal comma,
  // 12.5 as "12,5". The error and the boolean cells show a text but have no block.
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
  // The total still covers the whole file, whatever the window holds.
  EXPECT_EQ(window.total_rows, 5u);
  EXPECT_TRUE(window.truncated);

  std::string wide;
  // Writes 61 filled fields, and the last separator opens an empty one after them. The field in
  // column 61 is what sets `truncated`.
  for (int i = 0; i < 61; ++i) wide += "v;";
  const document::SheetView columns = csv_sheet_view(lines({wide}), ';');
  EXPECT_EQ(columns.cells.size(), 60u);
  EXPECT_EQ(columns.cols, 60u);
  EXPECT_TRUE(columns.truncated);
}

// The cells of a page of rows from an analysis, as its sheet view shows them on the first.
TEST(SheetPage, CellsOfAWindowOrAMessage) {
  const std::string workbook = make_package(
      workbook_members({{"Un", shared_cell("A1", 0) + shared_cell("A2", 1) + shared_cell("A3", 2)},
                        {"Deux", shared_cell("B5", 1)}},
                       {"Nom", "Durand", "Martin"}));
  const std::string long_workbook =
      make_package(workbook_members({{"Grand", long_sheet()}}, {"x"}));
  // A delimited file may begin with the bytes of an archive signature.
  const std::string csv = "PK;Nom\r\n1;Durand\r\n2;Martin\r\n";
  const std::string word = make_package({{"word/document.xml", "<w:document/>"}});

  // Turns each cell into a text such as "2:1=Durand", which keeps the table short and failures
  // readable. An error gives an empty list, so callers check for a value first.
  const auto cells_of = [](const Result<std::vector<document::CellView>>& page) {
    std::vector<std::string> texts;
    if (page) {
      for (const document::CellView& cell : *page) {
        texts.push_back(std::to_string(cell.row) + ":" + std::to_string(cell.col) + "=" +
                        cell.text);
      }
    }
    return texts;
  };
  struct Case {
    const std::string* bytes;
    document::DocumentKind kind;
    std::uint32_t sheet, first, last;
    std::vector<std::string> cells;
    std::string error;
  };
  using V = std::vector<std::string>;
  // Sheets count from 0, rows from 1 with both ends included. A first row after the last gives an
  // empty page, not an error, and a last row past the end, 3000 of 1500, is simply cut. Rows 1499
  // and 1500 lie beyond the 1000 rows of the view, so they must come from the kept cells. A
  // delimited file has a single table and ignores the sheet number, here 7.
  const Case cases[] = {
      {&workbook, document::DocumentKind::excel, 0, 2, 3, V{"2:1=Durand", "3:1=Martin"}, ""},
      {&workbook, document::DocumentKind::excel, 1, 1, 1000, V{"5:2=Durand"}, ""},
      {&workbook, document::DocumentKind::excel, 0, 3, 2, V{}, ""},
      {&workbook, document::DocumentKind::excel, 2, 1, 10, V{}, "Onglet introuvable"},
      {&workbook, document::DocumentKind::excel, UINT32_MAX, 1, 10, V{}, "Onglet introuvable"},
      {&long_workbook, document::DocumentKind::excel, 0, 1499, 3000, V{"1499:1=x", "1500:1=x"}, ""},
      {&word, document::DocumentKind::word, 0, 1, 10, V{}, "Classeur Excel attendu."},
      {&csv, document::DocumentKind::delimited, 0, 1, 2,
       V{"1:1=PK", "1:2=Nom", "2:1=1", "2:2=Durand"}, ""},
      {&csv, document::DocumentKind::delimited, 7, 3, 3, V{"3:1=2", "3:2=Martin"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " sheet " + std::to_string(c.sheet));
    const auto analysis = analyse_office_document(*c.bytes, c.kind, {});
    // Fatal, because the next line dereferences the analysis.
    ASSERT_TRUE(analysis.has_value()) << analysis.error();
    const auto page = sheet_page(*analysis, c.sheet, c.first, c.last);
    if (c.error.empty()) {
      ASSERT_TRUE(page.has_value()) << page.error();
      EXPECT_EQ(cells_of(page), c.cells);
    } else {
      // Also fatal: reading the error of a page that has a value would not be valid.
      ASSERT_FALSE(page.has_value());
      EXPECT_EQ(page.error(), c.error);
    }
  }
}

// A page holds the cells the reading of the document gives, blocks and texts, a kept cell
// without a text of its own taking its block's.
TEST(SheetPage, TheFirstPageIsTheSheetViewsCells) {
  const std::string workbook = make_package(
      workbook_members({{"Clients", shared_cell("A1", 0) + shared_cell("B1", 1) +
                                        shared_cell("A2", 2) + number_cell("B2", "612345678") +
                                        number_cell("C2", "12.5") + inline_cell("F2", "Libre")}},
                       {"Nom", "Téléphone", "Durand"}));
  const auto analysis = analyse_office_document(workbook, document::DocumentKind::excel, {});
  ASSERT_TRUE(analysis.has_value()) << analysis.error();
  // Rows 1 to 1000 are the window that the view covers by default.
  const auto page = sheet_page(*analysis, 0, 1, 1000);
  ASSERT_TRUE(page.has_value()) << page.error();
  EXPECT_EQ(*page, analysis->sheets[0].cells);
  // Cells are in row order (A1, B1, A2, B2, C2), so index 4 is C2. Column C has no telephone
  // heading, so its number is not a block, and the text has to come from the kept cell itself.
  EXPECT_EQ((*page)[4].text, "12,5");
  EXPECT_EQ((*page)[4].block, std::nullopt);
}

}  // namespace
}  // namespace zephane::office
