// The cells the user picks for whole-cell selections, and their entity keys.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "office_package_builders.h"
#include "zephane/office/chosen_cells.h"

namespace zephane::office {
namespace {

using document::DocumentKind;
using testing::boolean_cell;
using testing::make_package;
using testing::number_cell;
using testing::shared_cell;
using testing::workbook_members;

// The fields of a ChosenCell that these tests compare. The defaulted equality lets one EXPECT_EQ
// compare whole vectors, their order and length included.
struct Cell {
  std::string reference;
  std::string text;
  std::uint64_t start;
  std::uint64_t end;
  std::optional<std::uint32_t> block;
  friend bool operator==(const Cell&, const Cell&) = default;
};

std::vector<Cell> cells_of(const Result<std::vector<ChosenCell>>& chosen) {
  // EXPECT is needed here because the ASSERT macros return without a value, which a function
  // returning a vector does not allow. The streamed message is evaluated on failure only, so
  // error() is not read from a result that holds cells.
  EXPECT_TRUE(chosen) << chosen.error();
  std::vector<Cell> cells;
  if (!chosen) return cells;
  for (const ChosenCell& c : *chosen) {
    cells.push_back({c.reference, c.text, c.char_start, c.char_end, c.block});
  }
  return cells;
}

// Sheet "Paie" (position 0) and the hidden sheet "Notes" (position 1). The shared
// strings are paragraphs 0 to 2, so blocks 0 to 2.
const std::string workbook = make_package(workbook_members(
    {{"Paie", shared_cell("A1", 0) + shared_cell("B3", 1) + shared_cell("C3", 1) +
                  boolean_cell("D3", "1") + number_cell("E3", "612345678") + shared_cell("F3", 2)},
     {"Notes", shared_cell("A1", 0), true}},
    {"Nom", " Jeanne Martin ", "  "}));

TEST(ChosenCells, WorkbookCellsByTheirOwnReference) {
  // The answer follows the order of the request, so B3 comes twice. In a workbook b3 and $B$3 do
  // not match the cell written B3, and they are dropped without an error, like Z9 and the empty
  // reference. The text is trimmed but the range is not: " Jeanne Martin " has 1 + 13 + 1
  // characters, hence 0 to 15. The blank F3 is kept with an empty text and the range 0 to 2.
  EXPECT_EQ(cells_of(read_chosen_cells(workbook, DocumentKind::excel, 0,
                                       std::vector<std::string>{"B3", "C3", "D3", "E3", "F3", "b3",
                                                                "$B$3", "Z9", "", "B3"})),
            (std::vector<Cell>{{"B3", "Jeanne Martin", 0, 15, 1},
                               {"C3", "Jeanne Martin", 0, 15, 1},
                               {"D3", "VRAI", 0, 4, std::nullopt},
                               {"E3", "612345678", 0, 9, std::nullopt},
                               {"F3", "", 0, 2, 2},
                               {"B3", "Jeanne Martin", 0, 15, 1}}));
  // A hidden sheet is reached by its position like another one. B3 exists in the first sheet only,
  // so it is left out here.
  EXPECT_EQ(cells_of(read_chosen_cells(workbook, DocumentKind::excel, 1,
                                       std::vector<std::string>{"A1", "B3"})),
            (std::vector<Cell>{{"A1", "Nom", 0, 3, 0}}));
  EXPECT_TRUE(cells_of(read_chosen_cells(workbook, DocumentKind::excel, 0, {})).empty());
}

TEST(ChosenCells, FieldsOfADelimitedFile) {
  const std::string csv =
      "nom;ville;tel\r\n"
      "Dupont;  Lyon ;\"06 12; 34\"\r\n"
      "\r\n"
      "x;yyyyyyyyy;  Marie Curie\n";
  // Rows are counted from 1 and include empty lines, so A3 and A5 name empty fields and give
  // nothing. D2 is past the last field, a0 has no row, and the huge row number lies far beyond the
  // end.
  const std::vector<std::string> references = {"A2", "b2",   "C2", "A3", "C4",          "D2",
                                               "A5", "$A$2", "a0", "B4", "A4294967295", "C2"};
  // The sheet plays no part.
  for (const std::uint32_t sheet : {0u, 7u, std::numeric_limits<std::uint32_t>::max()}) {
    // Unlike in a workbook, a lower-case b2 is accepted and comes back as it was typed. The range
    // counts characters within the line and follows the trimmed text: after "Dupont;" the field
    // starts at 7, and its two spaces put Lyon at 9 to 13. For a quoted field the quotes stay
    // outside, so C2 is 16 to 25.
    EXPECT_EQ(cells_of(read_chosen_cells(csv, DocumentKind::delimited, sheet, references)),
              (std::vector<Cell>{{"A2", "Dupont", 0, 6, 1},
                                 {"b2", "Lyon", 9, 13, 1},
                                 {"C2", "06 12; 34", 16, 25, 1},
                                 {"C4", "Marie Curie", 14, 25, 3},
                                 {"B4", "yyyyyyyyy", 2, 11, 3},
                                 {"C2", "06 12; 34", 16, 25, 1}}));
  }
  // Its kind decides, not its first bytes.
  EXPECT_EQ(cells_of(read_chosen_cells("PK;nom\nx;Dupont\n", DocumentKind::delimited, 0,
                                       std::vector<std::string>{"B2"})),
            (std::vector<Cell>{{"B2", "Dupont", 2, 8, 1}}));
}

TEST(ChosenCells, Refusals) {
  const std::vector<std::string> b3 = {"B3"};
  std::vector<ZipEntry> members = workbook_members({{"Paie", shared_cell("B3", 0)}}, {"Nom"});
  // The workbook part still lists the sheet, so position 0 exists but leads to no worksheet. The
  // table below expects the same message as for a position past the last sheet.
  std::erase_if(members, [](const ZipEntry& e) { return e.name == "xl/worksheets/sheet1.xml"; });
  const std::string without_worksheet = make_package(members);
  struct Case {
    const char* name;
    std::string bytes;
    DocumentKind kind;
    std::uint32_t sheet;
    std::string error;
  };
  // The kind is enough for a refusal: valid workbook bytes given as a Word document are turned
  // down as well.
  const Case cases[] = {
      {"a sheet past the last", workbook, DocumentKind::excel, 2, "Onglet introuvable"},
      {"the largest sheet index", workbook, DocumentKind::excel,
       std::numeric_limits<std::uint32_t>::max(), "Onglet introuvable"},
      {"a sheet without its worksheet", without_worksheet, DocumentKind::excel, 0,
       "Onglet introuvable"},
      {"a Word document", workbook, DocumentKind::word, 0, "Classeur Excel attendu."},
      {"a text file", "B3", DocumentKind::text, 0, "Classeur Excel attendu."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto chosen = read_chosen_cells(c.bytes, c.kind, c.sheet, b3);
    // Stops the test here if cells came back, since the next line reads error(), which only a
    // failed result has.
    ASSERT_FALSE(chosen);
    EXPECT_EQ(chosen.error(), c.error);
  }
  // The space after \x04 ends the escape; without it the letters "ab" would be read as further
  // hexadecimal digits.
  const auto broken = read_chosen_cells("PK\x03\x04 abîmé", DocumentKind::excel, 0, b3);
  ASSERT_FALSE(broken);
  EXPECT_FALSE(broken.error().empty());
}

TEST(WholeCellKey, TelephonesInTheNationalFormAndOthersByTheirMatchKey) {
  using detect::Category;
  // One number written in several ways must give one key, or its occurrences would count as
  // different entities. The 33 or 0033 prefix and a bracketed 0 give way to a single leading 0,
  // and nine digits such as 6 12 34 56 78 get the 0 they lack. Other digits stay as they are, so
  // "poste 12" gives 12. A name loses its case, accents and spaces, and an empty text leaves just
  // the prefix.
  const std::tuple<Category, const char*, const char*> cases[] = {
      {Category::telephone, "6 12 34 56 78", "TELEPHONE:0612345678"},
      {Category::telephone, "+33 6 12 34 56 78", "TELEPHONE:0612345678"},
      {Category::telephone, "+33 (0)6 12 34 56 78", "TELEPHONE:0612345678"},
      {Category::telephone, "0033 6 12 34 56 78", "TELEPHONE:0612345678"},
      {Category::telephone, "06.12.34.56.78", "TELEPHONE:0612345678"},
      {Category::telephone, "poste 12", "TELEPHONE:12"},
      {Category::personne, "Hélène  GARÇON", "PERSONNE:helenegarcon"},
      {Category::manuel, "", "TEXTE:"},
  };
  for (const auto& [category, text, key] : cases) EXPECT_EQ(whole_cell_key(category, text), key);
}

}  // namespace
}  // namespace zephane::office
