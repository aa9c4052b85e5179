/*
 * Turns whole cells into detections, then looks for the same values in other blocks.
 * make_block_detection builds one detection from a block, or nothing from a blank one, and
 * propagate_column_values appends copies to the list that holds the column detections. The last
 * test runs the full analysis on a small workbook, where the header of a column acts on the cells
 * below it. Blocks are numbered from 0, while the ids show that number plus one.
 */
#include <gtest/gtest.h>

#include "office/analysis/column_detections.h"
#include "office_package_builders.h"
#include "zephane/office/analysis.h"

namespace zephane::office {
namespace {

using detect::Category;
using testing::make_package;
using testing::shared_cell;
using testing::workbook_members;

TEST(ColumnDetections, WholeTextOfABlock) {
  // Block 3 and number 7 give the id b4-c7. The two leading spaces and the final no-break space
  // are left out of the range, which counts characters and not bytes: "Élodie Martin" has 13, so
  // it runs from 2 to 15 although É takes two bytes.
  const auto detection =
      make_block_detection({3, "Cellules", "  Élodie Martin\u00A0"}, Category::personne, "r", 7);
  ASSERT_TRUE(detection.has_value());
  EXPECT_EQ(detection->id, "b4-c7");
  EXPECT_EQ(detection->char_start, 2u);
  EXPECT_EQ(detection->char_end, 15u);
  EXPECT_EQ(detection->text, "Élodie Martin");
  EXPECT_EQ(detection->key, "PERSONNE:elodiemartin");
  EXPECT_EQ(detection->category_label, "Nom de personne");
  EXPECT_EQ(detection->block, 3u);
  EXPECT_TRUE(detection->enabled);
  // A block of blanks has no text to cover, so there is no detection at all.
  EXPECT_FALSE(make_block_detection({0, "", " \t "}, Category::personne, "r", 1).has_value());
}

TEST(ColumnDetections, TelephoneKeysOfWholeCells) {
  // The number of digits decides before the prefix does: 331234567 has nine, so it gets a leading
  // 0 and keeps its 33, while the eleven digits of +33 6 12 34 56 78 lose theirs.
  const std::pair<const char*, const char*> cases[] = {
      {"612345678", "TELEPHONE:0612345678"},  // the leading zero lost in a number cell
      {"06 12 34 56 78", "TELEPHONE:0612345678"},
      {"+33 6 12 34 56 78", "TELEPHONE:0612345678"},
      {"+33 (0)6 12 34 56 78", "TELEPHONE:0612345678"},
      {"0033 (0)6 12 34 56 78", "TELEPHONE:0612345678"},
      {"331234567", "TELEPHONE:0331234567"},  // nine digits, even after "33"
      {"poste 12", "TELEPHONE:12"},
  };
  for (const auto& [cell, key] : cases) {
    SCOPED_TRACE(cell);
    const auto detection = make_block_detection({0, "", cell}, Category::telephone, "r", 1);
    ASSERT_TRUE(detection.has_value());
    EXPECT_EQ(detection->key, key);
  }
}

// The block number also serves as the cell number, so block 0 gives b1-c0. The default reason has
// the form of a column's reason, which propagation depends on. A blank text would give an empty
// Detection instead of reading an empty optional.
document::Detection column_detection(std::uint32_t block, std::string text, Category category,
                                     std::string reason = "Colonne « Nom »") {
  auto detection = make_block_detection({block, "", text}, category, std::move(reason), block);
  return detection.value_or(document::Detection{});
}

std::vector<std::string> ids_and_spans(const std::vector<document::Detection>& detections,
                                       std::size_t from) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < detections.size(); ++i) {
    const document::Detection& d = detections[i];
    out.push_back(d.id + " " + std::to_string(d.char_start) + "-" + std::to_string(d.char_end) +
                  " " + d.text);
  }
  return out;
}

TEST(ColumnValuePropagation, WhichValuesAndWhere) {
  // Blocks 0 to 4 are the cells that supply values, and blocks 5 to 7 are places where those
  // values occur again. AB and the date appear again in block 5 but are not expected there, so a
  // two-letter name and a date are not spread. The sheet name in block 7 stays without a copy too.
  const std::vector<document::TextBlock> blocks = {
      {0, "Cellules", "Martin"},
      {1, "Cellules", "MARTIN"},
      {2, "Cellules", "AB"},
      {3, "Cellules", "12/03/1985"},
      {4, "Cellules", "Jean Dupont"},
      {5, "Commentaires", "Vu Martin, martin et jean dupont le 12/03/1985 ; AB"},
      {6, "Commentaires", "Martin (Martin)"},
      {7, std::string(sheet_names_label), "Martin"},
  };
  std::vector<document::Detection> detections = {
      column_detection(0, "Martin", Category::personne),
      column_detection(1, "MARTIN", Category::personne),
      column_detection(2, "AB", Category::personne),
      column_detection(3, "12/03/1985", Category::date),
      column_detection(4, "Jean Dupont", Category::personne),
  };
  // The engine's own detection of the first "Martin" of block 6.
  document::Detection engine = column_detection(6, "Martin", Category::personne, "Nom");
  engine.id = "b7-1";
  detections.push_back(engine);
  // Copies are appended, so those made by the call start at this index, here 6.
  const std::size_t before = detections.size();

  propagate_column_values(blocks, detections);
  // The order goes by value and then by block, and the v number runs on across blocks: Martin in
  // blocks 5 and 6, then Jean Dupont back in block 5. In "Vu Martin, martin et jean dupont", the
  // first match is at 3 to 9 and the two-word name at 21 to 32.
  const std::vector<std::string> expected = {
      "b6-v1 3-9 Martin",   // "martin" in lower case is not a one-word person
      "b7-v2 8-14 Martin",  // the first one is the engine's
      // Not in block 1: its own column detection covers MARTIN.
      "b6-v3 21-32 jean dupont",  // two words match whatever their case
  };
  EXPECT_EQ(ids_and_spans(detections, before), expected);
  const document::Detection& copy = detections[before];
  EXPECT_EQ(copy.reason, "Même valeur que la cellule Martin (« Nom »)");
  EXPECT_EQ(copy.key, "PERSONNE:martin");
  EXPECT_EQ(copy.block, 5u);
  EXPECT_EQ(detections[before - 1].id, "b7-1");  // nothing before is changed
}

TEST(ColumnValuePropagation, NothingWithoutColumnValues) {
  const std::vector<document::TextBlock> blocks = {{0, "", "Martin"}, {1, "", "Martin"}};
  // The id, category and text are those of a column detection; only the reason differs, and that
  // is enough for block 1 to get no copy.
  std::vector<document::Detection> detections = {
      column_detection(0, "Martin", Category::personne, "Nom précédé d'une civilité")};
  propagate_column_values(blocks, detections);
  EXPECT_EQ(detections.size(), 1u);
}

TEST(SheetColumnRules, UntreatedDetectionsOfASensitiveCellBecomeTreated) {
  // The engine finds the date but leaves it untreated by default; under "Date de
  // naissance" it becomes treated, with the column's reason, and no cell detection is
  // added. The header cell itself is never a column detection.
  const std::string bytes =
      make_package(workbook_members({{"Salariés", shared_cell("A1", 0) + shared_cell("A2", 1) +
                                                      shared_cell("B1", 2) + shared_cell("B2", 3)}},
                                    {"Date de naissance", "12/03/1985", "Nom", "Carpentier"}));
  const auto analysis = analyse_office_document(bytes, document::DocumentKind::excel, {});
  ASSERT_TRUE(analysis.has_value()) << analysis.error();
  std::vector<std::string> found;
  for (const document::Detection& d : analysis->detections) {
    found.push_back(d.id + " " + d.text + " " + (d.enabled ? "oui" : "non") + " " + d.reason);
  }
  // The id b2-1 shows that the engine's detection was kept and changed in place, whereas b4-c1 was
  // made from the whole cell. The shared strings are blocks 0 to 3, so "Carpentier", the fourth,
  // is b4.
  const std::vector<std::string> expected = {
      "b2-1 12/03/1985 oui Colonne « Date de naissance » de l'onglet « Salariés »",
      "b4-c1 Carpentier oui Colonne « Nom » de l'onglet « Salariés »",
  };
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace zephane::office
