/*
 * Checks what write_office_output produces from a list of Redaction values and an export mode, for
 * Word, Excel and text input. The package tests build their input from literal members and go
 * through write(), which exports, reads the result back with read_office_document, and lets the
 * test compare block texts or raw XML members. The text test has no package to reopen, so it calls
 * the writer directly and compares bytes. Where the reported zones are compared, they also count
 * treatments whose target does not exist, so a count and an unchanged output are expected
 * together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "office/writing/package_cleaning.h"
#include "office_test_support.h"
#include "zephane/office/office_output.h"
#include "zephane/office/text_blocks.h"

namespace zephane::office {
namespace {

using document::ExportMode;
using document::Redaction;

constexpr std::string_view mask = "██████";

// Offsets are half-open and count characters within the block: in "Jean Dupont habite Lyon", 5 to
// 11 selects "Dupont". Leaving the label out leaves the writer only the mask to put there.
Redaction block_treatment(std::uint32_t block, std::uint64_t start, std::uint64_t end,
                          std::optional<std::string> label = std::nullopt) {
  Redaction treatment;
  treatment.block = block;
  treatment.char_start = start;
  treatment.char_end = end;
  treatment.label = std::move(label);
  return treatment;
}

// The address is written as sheet index, "!", cell reference, so "0!C1" is C1 of the first sheet.
// When both texts are given, the general one is expected in the output.
Redaction cell_treatment(std::string cell, std::optional<std::string> label,
                         std::optional<std::string> general = std::nullopt) {
  Redaction treatment;
  treatment.cell = std::move(cell);
  treatment.label = std::move(label);
  treatment.general = std::move(general);
  return treatment;
}

std::string word_document(std::string_view body) {
  return "<w:document xmlns:w=\"urn:w\"><w:body>" + std::string(body) + "</w:body></w:document>";
}

struct Written {
  OfficeOutput output;
  OfficeDocument document;  // the output read back
};

// The two checks are EXPECT rather than ASSERT because ASSERT needs a function returning void; the
// early return stands in for it. The output has to be read back before the return moves it into
// the result.
Written write(const std::vector<ZipEntry>& members, document::DocumentKind kind,
              const std::vector<Redaction>& treatments, ExportMode mode) {
  auto output = write_office_output(testing::make_package(members), kind, treatments, mode);
  EXPECT_TRUE(output) << output.error();
  if (!output) return {};
  auto document = read_office_document(output->bytes, kind);
  EXPECT_TRUE(document) << document.error();
  return {std::move(*output), document ? std::move(*document) : OfficeDocument{}};
}

std::vector<std::string> block_texts(const OfficeDocument& document) {
  std::vector<std::string> texts;
  for (const document::TextBlock& block : document_blocks(document)) texts.push_back(block.text);
  return texts;
}

// A missing member gives a marker instead of an empty string, so a comparison can tell a dropped
// member from an empty one.
std::string member(const OfficeDocument& document, std::string_view name) {
  for (const ZipEntry& entry : document.package()->entries) {
    if (entry.name == name) return std::string(entry.data);
  }
  return "<absent>";
}

TEST(OfficeOutputRules, WhichTreatmentWritesWhat) {
  const std::vector<ZipEntry> members = {
      {"word/document.xml",
       word_document("<w:p><w:r><w:t>Jean Dupont habite Lyon</w:t></w:r></w:p>")}};
  struct Case {
    const char* what;
    std::vector<Redaction> treatments;
    ExportMode mode;
    std::string text;
    std::uint64_t zones;
  };
  // Covers "Jean Dupont" and so contains the 5 to 11 range it is paired with below. One merged
  // replacement is expected, and zones is 1 although two treatments go in.
  Redaction general = block_treatment(0, 0, 11);
  general.general = "une personne";
  // Has a replacement text but neither block nor cell, so there is no place to write it. Unlike a
  // block index past the end, it is not counted in zones.
  Redaction general_alone;
  general_alone.general = "x";
  const std::vector<Case> cases = {
      {"masking writes the mask even with a label",
       {block_treatment(0, 5, 11, "[PERSONNE_1]")},
       ExportMode::masquer,
       "Jean " + std::string(mask) + " habite Lyon",
       1},
      {"no label: the mask",
       {block_treatment(0, 19, 23)},
       ExportMode::pseudonymiser,
       "Jean Dupont habite " + std::string(mask),
       1},
      {"the label",
       {block_treatment(0, 0, 11, "[PERSONNE_1]")},
       ExportMode::pseudonymiser,
       "[PERSONNE_1] habite Lyon",
       1},
      {"a generalised range wins over the range it overlaps",
       {block_treatment(0, 5, 11, "[PERSONNE_1]"), general},
       ExportMode::pseudonymiser,
       "une personne habite Lyon",
       1},
      {"nowhere to apply: ignored",
       {general_alone, Redaction{}},
       ExportMode::masquer,
       "Jean Dupont habite Lyon",
       0},
      {"a block past the end counts and changes nothing",
       {block_treatment(7, 0, 4)},
       ExportMode::masquer,
       "Jean Dupont habite Lyon",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Written written = write(members, document::DocumentKind::word, c.treatments, c.mode);
    // Comparing whole vectors also requires that the output still holds exactly one block.
    EXPECT_EQ(block_texts(written.document), std::vector<std::string>{c.text});
    EXPECT_EQ(written.output.report.zones, c.zones);
  }
}

TEST(OfficeOutputRules, WholeCellsAndTheirSharedStrings) {
  // The v values index the shared strings from 0: A1 and B1 show Dupont, C1 Martin, the cell
  // without r and E1 Durand, F1 Roux. That sharing decides which strings may be replaced in the
  // table.
  const std::vector<ZipEntry> members = {
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"Feuil1\" sheetId=\"1\" r:id=\"rId1\"/>"
       "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" "
       "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/sharedStrings.xml",
       "<sst><si><t>Dupont</t></si><si><t>Martin</t></si><si><t>Durand</t></si><si><t>Roux</t></"
       "si></sst>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\">"
       "<v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c><c r=\"E1\" t=\"s\">"
       "<v>2</v></c><c r=\"F1\" t=\"s\"><v>3</v></c></row></sheetData></worksheet>"}};
  // Carries both a cell address and a character range. The label is expected to replace all of
  // "Roux", so the address wins over the range.
  Redaction cell_and_block = cell_treatment("0!F1", "[PERSONNE_4]");
  cell_and_block.block = 0;
  cell_and_block.char_start = 0;
  cell_and_block.char_end = 3;
  // The leading plus of "+0!A1" is accepted. The four B1 addresses must miss: a minus sign, no
  // "!", 18446744073709551616, which is one more than a 64-bit unsigned integer holds, and sheet 3
  // in a workbook with one sheet.
  const std::vector<Redaction> treatments = {
      cell_treatment("+0!A1", "[PERSONNE_1]"),
      cell_treatment("0!C1", "[PERSONNE_2]", "un nom"),
      cell_treatment("0!E1", "[PERSONNE_3]"),
      cell_treatment("-0!B1", "X"),
      cell_treatment("0B1", "X"),
      cell_treatment("18446744073709551616!B1", "X"),
      cell_treatment("3!B1", "X"),
      cell_and_block,
  };
  const Written written =
      write(members, document::DocumentKind::excel, treatments, ExportMode::pseudonymiser);
  // The addresses that reach no cell count too, so all eight treatments are reported.
  EXPECT_EQ(written.output.report.zones, treatments.size());
  const std::string sheet = member(written.document, "xl/worksheets/sheet1.xml");
  // A treated cell stops pointing at the shared table and carries its text inline, which is how A1
  // changes while B1 keeps index 0 and still shows Dupont.
  EXPECT_NE(
      sheet.find(
          "<c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">[PERSONNE_1]</t></is></c>"
          "<c r=\"B1\" t=\"s\"><v>0</v></c>"
          "<c r=\"C1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">un nom</t></is></c>"),
      std::string::npos)
      << sheet;
  // Martin and Roux are shown by treated cells only; Dupont is still shown in B1, and
  // Durand by a cell without a reference, so both stay for the verification to find.
  EXPECT_EQ(member(written.document, "xl/sharedStrings.xml"),
            "<sst><si><t>Dupont</t></si><si><t>un nom</t></si><si><t>Durand</t></si>"
            "<si><t>[PERSONNE_4]</t></si></sst>");
}

TEST(OfficeOutputRules, RelationshipTargets) {
  // Only relationships marked External are candidates for rewriting. The image target contains the
  // treated name too, but it points to a member inside the package and must stay as it is for the
  // link to resolve.
  const std::vector<ZipEntry> members = {
      {"word/document.xml",
       word_document(
           "<w:p><w:r><w:t>Dupont &amp; Fils, Léa, jean.dupont@exemple.fr</w:t></w:r></w:p>")},
      {"word/_rels/document.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Type=\"t/image\" Target=\"media/Dupont &amp; "
       "Fils.png\"/>"
       "<Relationship Id=\"rId2\" Type=\"t/hyperlink\" "
       "Target=\"mailto:jean.dupont@exemple.fr?subject=L&#233;a\" "
       "TargetMode=\"External\"/><Relationship Id=\"rId3\" Type=\"t/hyperlink\" "
       "Target=\"https://exemple.fr/Dupont &amp; Fils\" TargetMode=\"External\"/></Relationships>"},
      {"word/_rels/header1.xml.rels",
       "<Relationships><Relationship Id=\"a\" Target=\"x\"/></Relationships>"},
      {"xl/externalLinks/_rels/externalLink1.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Type=\"t/externalLinkPath\" "
       "Target=\"file:///C:/Users/jdupont/Clients.xlsx\"  TargetMode=\"External\"/><Relationship "
       "Id=\"rId2\" Type=\"t/x\" Target=\"local.xml\"/></Relationships>"}};
  // Offsets apply to the decoded text: "&amp;" counts as one character, so "Dupont & Fils" ends at
  // 13, and the accented letter of "Léa" counts as one, not as its two UTF-8 bytes. The address
  // then runs from 20 to 42.
  const std::vector<Redaction> treatments = {block_treatment(0, 0, 13, "[SOCIETE_1]"),
                                             block_treatment(0, 15, 18, "[PERSONNE_1]"),
                                             block_treatment(0, 20, 42, "[EMAIL_1]")};
  const Written written =
      write(members, document::DocumentKind::word, treatments, ExportMode::pseudonymiser);
  // Targets are matched by the text the treatments cover: "Dupont &amp; Fils" in the attribute is
  // found from the decoded "Dupont & Fils".
  EXPECT_EQ(
      member(written.document, "word/_rels/document.xml.rels"),
      "<Relationships><Relationship Id=\"rId1\" Type=\"t/image\" Target=\"media/Dupont &amp; "
      "Fils.png\"/>"
      "<Relationship Id=\"rId2\" Type=\"t/hyperlink\" Target=\"mailto:[EMAIL_1]?subject=L&#233;a\" "
      "TargetMode=\"External\"/><Relationship Id=\"rId3\" Type=\"t/hyperlink\" "
      "Target=\"https://exemple.fr/[SOCIETE_1]\" TargetMode=\"External\"/></Relationships>");
  EXPECT_EQ(member(written.document, "word/_rels/header1.xml.rels"),
            "<Relationships><Relationship Id=\"a\" Target=\"x\"/></Relationships>");
  // The linked workbook path gets a fixed name although no treatment covers it. The double space
  // before TargetMode survives, which shows that only the attribute value is replaced.
  EXPECT_EQ(member(written.document, "xl/externalLinks/_rels/externalLink1.xml.rels"),
            "<Relationships><Relationship Id=\"rId1\" Type=\"t/externalLinkPath\" "
            "Target=\"classeur-lie.xlsx\"  TargetMode=\"External\"/><Relationship "
            "Id=\"rId2\" Type=\"t/x\" Target=\"local.xml\"/></Relationships>");
}

TEST(OfficeOutputRules, TextFiles) {
  struct Case {
    const char* what;
    std::string input;
    document::DocumentKind kind;
    std::vector<Redaction> treatments;
    std::string output;
    std::uint64_t zones;
  };
  // Kept as a separate string because a hex escape takes in every hex digit after it: written in
  // one literal, the D of "Dupont" would become part of the last escape.
  const std::string bom = "\xEF\xBB\xBF";
  const std::vector<Case> cases = {
      {"endings kept, only the ranges change",
       "Nom : Jean Dupont\r\nVille : Lyon\nFin",
       document::DocumentKind::text,
       {block_treatment(0, 6, 17, "[PERSONNE_1]"), block_treatment(2, 0, 3)},
       "Nom : [PERSONNE_1]\r\nVille : Lyon\n" + std::string(mask),
       2},
      {"a byte-order mark is kept",
       bom + "Dupont;Lyon\r\n",
       document::DocumentKind::delimited,
       {block_treatment(0, 0, 6, "[PERSONNE_1]")},
       bom + "[PERSONNE_1];Lyon\r\n",
       1},
      {"Windows-1252 comes out as UTF-8 with a mark",
       "Zo\xE9 R\x92oux\n",
       document::DocumentKind::text,
       {block_treatment(0, 0, 3, "[PERSONNE_1]")},
       bom + "[PERSONNE_1] R\u2019oux\n",
       1},
      {"a line past the last one counts and changes nothing",
       "a\nb",
       document::DocumentKind::text,
       {block_treatment(2, 0, 1)},
       "a\nb",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto output =
        write_office_output(c.input, c.kind, c.treatments, ExportMode::pseudonymiser);
    // ASSERT ends the test here, since the lines below dereference the result.
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->bytes, c.output);
    EXPECT_EQ(output->report.zones, c.zones);
    EXPECT_EQ(output->report.text_objects_rewritten, 0u);
  }
}

// The expected message is taken from the reader itself, so rewording it does not break the test,
// while a writer that replaced it with its own would.
TEST(OfficeOutputRules, UnreadableInputGivesTheReadersMessage) {
  const auto output =
      write_office_output("pas une archive", document::DocumentKind::word, {}, ExportMode::masquer);
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(),
            read_office_document("pas une archive", document::DocumentKind::word).error());
}

}  // namespace
}  // namespace zephane::office
