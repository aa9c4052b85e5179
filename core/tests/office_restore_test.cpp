/*
 * Checks that restore_office_file puts the original texts back in place of labels, in Office
 * packages as well as in plain and delimited text. Some tests make the full trip, exporting a
 * fixture with labels and restoring it with the matching table; others start from a hand-written
 * package that already holds labels, to pin one rule at a time. Each compares the restored bytes
 * or XML fragments, and in several the report of labels replaced and labels unknown to the table
 * is part of the expectation.
 */
#include "zephane/office/office_restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "office_output_fixtures.h"
#include "office_package_builders.h"
#include "office_test_support.h"
#include "restore_test_support.h"
#include "zephane/office/office_output.h"
#include "zephane/office/text_blocks.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using document::ExportMode;
using document::Redaction;
using table::Correspondence;
using table::RestoreReport;
using testing::element_texts;
using testing::TestSheet;
using testing::unzipped;

// Each entry gets the same category, even for places and amounts, so the results expected in these
// tests rest on the labels and values alone. The map gives the entries in the order of their
// labels.
std::vector<Correspondence> table_of(
    const std::map<std::string, std::vector<std::string>>& labels) {
  std::vector<Correspondence> entries;
  for (const auto& [label, values] : labels) entries.push_back({label, "Nom de personne", values});
  return entries;
}

std::vector<Redaction> pseudonymising(const std::vector<ZipEntry>& members,
                                      document::DocumentKind kind,
                                      const std::vector<testing::TreatedValue>& values) {
  return testing::value_treatments(members, kind, values, true);
}

TEST(OfficeRestore, PseudonymisedPackagesOfEveryKindComeBackWithTheirTexts) {
  // The fixture is taken by value because its labels are changed below before the export.
  for (testing::OfficeFixture fixture : testing::office_fixtures()) {
    SCOPED_TRACE(fixture.extension);
    // One value per label, so that each label's value is the text it replaced.
    for (testing::TreatedValue& value : fixture.values) {
      if (value.text == "Dupont") value.label = "[PERSONNE_2]";
    }
    std::map<std::string, std::vector<std::string>> labels;
    // Values that share a label are gathered in one entry, in the fixture's order.
    for (const auto& value : fixture.values) labels[value.label].push_back(value.text);
    const std::string source = testing::make_package(fixture.members);
    const auto exported = write_office_output(
        source, fixture.kind, pseudonymising(fixture.members, fixture.kind, fixture.values),
        ExportMode::pseudonymiser);
    ASSERT_TRUE(exported) << exported.error();

    const auto restored = restore_office_file(exported->bytes, fixture.kind, table_of(labels));
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_GT(restored->report.replaced, 0u);
    EXPECT_EQ(restored->report.unknown, std::vector<std::string>{});
    for (const ZipEntry& member : fixture.members) {
      // Relationships, document properties and the content types are left out. The export cleans
      // properties such as the company or the author for good, so no table can bring them back.
      if (!member.name.ends_with(".xml") || member.name.starts_with("docProps/") ||
          member.name.starts_with("[")) {
        continue;
      }
      SCOPED_TRACE(member.name);
      const std::string xml = unzipped(restored->bytes, member.name);
      // Texts are compared rather than bytes, since restoring may alter tags around the same text,
      // for instance by adding xml:space="preserve" to a run.
      EXPECT_EQ(element_texts(xml), element_texts(std::string(member.data)));
      if (member.name == "xl/worksheets/sheet1.xml") {
        // Formula constants and filter criteria too; the renamed sheet is quoted.
        std::string expected(member.data);
        // The 9 is the length of "Dupont!A1". The export put the sheet name in quotes and the
        // restoration keeps them; apart from that the worksheet must be byte for byte the source.
        // If the fixture lost this reference, replace would throw on the position npos.
        expected.replace(expected.find("Dupont!A1"), 9, "'Dupont'!A1");
        EXPECT_EQ(xml, expected);
      }
      // Searched without brackets or number, so that the bare form used in sheet names is caught
      // as well.
      EXPECT_EQ(xml.find("PERSONNE"), std::string::npos) << xml;
      EXPECT_EQ(xml.find("EMAIL_"), std::string::npos) << xml;
    }
  }
}

TEST(OfficeRestore, SheetNamesComeBackEverywhereTheyAreNamed) {
  const testing::OfficeFixture fixture = testing::workbook_fixture();
  const std::vector<testing::TreatedValue> values = {{"Dupont", "[PERSONNE_2]"}};
  const auto exported = write_office_output(testing::make_package(fixture.members), fixture.kind,
                                            pseudonymising(fixture.members, fixture.kind, values),
                                            ExportMode::pseudonymiser);
  ASSERT_TRUE(exported) << exported.error();
  // Makes sure the export did rename the sheet; otherwise finding "Dupont" after the restoration
  // would prove nothing.
  ASSERT_NE(unzipped(exported->bytes, "xl/workbook.xml").find("name=\"PERSONNE_2\""),
            std::string::npos);

  const auto restored =
      restore_office_file(exported->bytes, fixture.kind, table_of({{"[PERSONNE_2]", {"Dupont"}}}));
  ASSERT_TRUE(restored) << restored.error();
  const std::string workbook = unzipped(restored->bytes, "xl/workbook.xml");
  EXPECT_NE(workbook.find("<sheet name=\"Dupont\""), std::string::npos) << workbook;
  // The name is followed through the defined names, the titles in the document properties and the
  // formulas, because a reference left with the old name would point to a sheet that no longer
  // exists.
  EXPECT_NE(workbook.find("'Dupont'!$A$1"), std::string::npos) << workbook;
  EXPECT_NE(unzipped(restored->bytes, "docProps/app.xml").find("<vt:lpstr>Dupont</vt:lpstr>"),
            std::string::npos);
  const std::string sheet = unzipped(restored->bytes, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("'Dupont'!A1"), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find("PERSONNE"), std::string::npos) << sheet;
}

TEST(OfficeRestore, SheetNamesComeBackOnlyWhenValidAndUnique) {
  // The labels stand without brackets in the sheet names, while the table lists them with
  // brackets; the restoration must match the two forms.
  const std::vector<ZipEntry> members = testing::workbook_members(
      {{"PERSONNE_1", ""}, {"PERSONNE_2", ""}, {"Dossier LIEU_1", ""}, {"Dupont", ""}}, {});
  const auto restored =
      restore_office_file(testing::make_package(members), document::DocumentKind::excel,
                          table_of({{"[PERSONNE_1]", {"dupont"}},
                                    {"[PERSONNE_2]", {"Martin"}},
                                    {"[LIEU_1]", {"Paris/Lyon"}}}));
  ASSERT_TRUE(restored) << restored.error();
  const std::string workbook = unzipped(restored->bytes, "xl/workbook.xml");
  // "dupont" is another sheet's name but for its case; "/" cannot stand in a name.
  EXPECT_NE(workbook.find("name=\"PERSONNE_1\""), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("name=\"Martin\""), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("name=\"Dossier LIEU_1\""), std::string::npos) << workbook;
  // Three names hold a known label, but only "Martin" could be put back. The two that were refused
  // are not counted.
  EXPECT_EQ(restored->report.replaced, 1u);

  const std::vector<ZipEntry> twins =
      testing::workbook_members({{"PERSONNE_1", ""}, {"PERSONNE_2", ""}}, {});
  // Here neither value clashes with an existing sheet, only with the other one: Excel ignores case
  // in sheet names, so "Durand" goes to the first sheet and the second keeps its label.
  const auto clash =
      restore_office_file(testing::make_package(twins), document::DocumentKind::excel,
                          table_of({{"[PERSONNE_1]", {"Durand"}}, {"[PERSONNE_2]", {"DURAND"}}}));
  ASSERT_TRUE(clash) << clash.error();
  const std::string names = unzipped(clash->bytes, "xl/workbook.xml");
  EXPECT_NE(names.find("name=\"Durand\""), std::string::npos) << names;
  EXPECT_NE(names.find("name=\"PERSONNE_2\""), std::string::npos) << names;
}

// A workbook whose style 1 is a date format.
std::vector<ZipEntry> workbook_with_cells(const std::string& cells) {
  // Style numbers count from 0 in cellXfs, so s="1" is the second entry, whose format 14 is a
  // built-in date. The one shared string has index 0 and is shown only by a cell that refers to
  // it.
  return testing::workbook_members(
      {{"Montants", cells}}, {"[PERSONNE_1]"},
      {{"xl/styles.xml",
        "<styleSheet xmlns=\"urn:s\"><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
        "</cellXfs></styleSheet>"}});
}

TEST(OfficeRestore, CellsBecomeNumbersOnlyWhenTheyReadBackExactly) {
  struct Case {
    std::string value;
    std::string style;  // the `s` attribute
    std::string cell;   // as restored
  };
  // A value turns into a number only if the number would display the same text. "00123" would lose
  // its zeros, "12,50" its last zero and "-0" its sign, and 16 digits exceed the 15 that Excel
  // keeps. A date also needs a date style on the cell: 1 January 2024 is day 45292, and 74 days
  // later 15 March is 45366.
  const std::vector<Case> cases = {
      {"1250", "", "<c r=\"A1\"><v>1250</v></c>"},
      {"-1250,75", "", "<c r=\"A1\"><v>-1250.75</v></c>"},
      {"123456789012345", "", "<c r=\"A1\"><v>123456789012345</v></c>"},
      {"4970101234567890", "", "<c r=\"A1\" t=\"inlineStr\"><is><t>4970101234567890</t></is></c>"},
      {"00123", "", "<c r=\"A1\" t=\"inlineStr\"><is><t>00123</t></is></c>"},
      {"12,50", "", "<c r=\"A1\" t=\"inlineStr\"><is><t>12,50</t></is></c>"},
      {"-0", "", "<c r=\"A1\" t=\"inlineStr\"><is><t>-0</t></is></c>"},
      {"15/03/2024", " s=\"1\"", "<c r=\"A1\" s=\"1\"><v>45366</v></c>"},
      {"15/03/2024", "", "<c r=\"A1\" t=\"inlineStr\"><is><t>15/03/2024</t></is></c>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value + c.style);
    // The label fills the whole cell. Its style is carried over to the restored cell, whether that
    // becomes a number or stays an inline string.
    const auto members = workbook_with_cells("<c r=\"A1\"" + c.style +
                                             " t=\"inlineStr\"><is><t>[MONTANT_1]</t></is></c>");
    const auto restored =
        restore_office_file(testing::make_package(members), document::DocumentKind::excel,
                            table_of({{"[MONTANT_1]", {c.value}}}));
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(restored->report.replaced, 1u);
    EXPECT_NE(unzipped(restored->bytes, "xl/worksheets/sheet1.xml").find(c.cell), std::string::npos)
        << unzipped(restored->bytes, "xl/worksheets/sheet1.xml");
  }
}

TEST(OfficeRestore, UnknownLabelsStayAndAreListedOnce) {
  const auto members = workbook_with_cells(
      "<c r=\"A1\" t=\"inlineStr\"><is><t>[PERSONNE_9]</t></is></c>"
      "<c r=\"A2\" t=\"inlineStr\"><is><t>[PERSONNE_9] et [PERSONNE_1]</t></is></c>"
      "<c r=\"A3\" t=\"s\"><v>0</v></c>");
  const auto restored =
      restore_office_file(testing::make_package(members), document::DocumentKind::excel,
                          table_of({{"[PERSONNE_1]", {"Jean Dupont"}}}));
  ASSERT_TRUE(restored) << restored.error();
  // The two replacements are the known label in A2 and the one in the shared string that A3 refers
  // to. "[PERSONNE_9]" occurs in A1 and A2 but is listed once.
  EXPECT_EQ(restored->report, (RestoreReport{.replaced = 2, .unknown = {"[PERSONNE_9]"}}));
  const std::string sheet = unzipped(restored->bytes, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<t>[PERSONNE_9]</t>"), std::string::npos);
  EXPECT_NE(sheet.find("<t>[PERSONNE_9] et Jean Dupont</t>"), std::string::npos);
  EXPECT_NE(unzipped(restored->bytes, "xl/sharedStrings.xml").find("<t>Jean Dupont</t>"),
            std::string::npos);
}

std::string word_document(const std::string& body) {
  return testing::word_part("document", "<w:body>" + body + "</w:body>");
}

TEST(OfficeRestore, LabelsSplitOverRunsComeBackWithoutBrackets) {
  struct Case {
    std::string paragraph;
    std::string restored;
  };
  // The restored text goes into the run where the label starts, and the later runs keep what
  // follows it. In the first case the second run now begins with a space, so it needs
  // xml:space="preserve" for Word to keep that space. In the second case nothing is left after the
  // bracket, and the run stays with an empty text.
  const std::vector<Case> cases = {
      {"<w:p><w:r><w:t>Le client [PERSONNE_</w:t></w:r><w:r><w:t>1] est venu</w:t></w:r></w:p>",
       "<w:p><w:r><w:t>Le client Jean Dupont</w:t></w:r><w:r><w:t xml:space=\"preserve\"> est venu"
       "</w:t></w:r></w:p>"},
      {"<w:p><w:r><w:t>[PERSONNE_1</w:t></w:r><w:r><w:t>]</w:t></w:r></w:p>",
       "<w:p><w:r><w:t>Jean Dupont</w:t></w:r><w:r><w:t></w:t></w:r></w:p>"},
      // Tabs and breaks stay where they were, between the restored runs.
      {"<w:p><w:r><w:t>Nom :</w:t><w:tab/><w:t>[PERSONNE_1]</w:t><w:br/><w:t>[LIEU_1]</w:t></w:r>"
       "</w:p>",
       "<w:p><w:r><w:t>Nom :</w:t><w:tab/><w:t>Jean "
       "Dupont</w:t><w:br/><w:t>Lyon</w:t></w:r></w:p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paragraph);
    const std::string package =
        testing::make_package({{"word/document.xml", word_document(c.paragraph)}});
    const auto restored =
        restore_office_file(package, document::DocumentKind::word,
                            table_of({{"[PERSONNE_1]", {"Jean Dupont"}}, {"[LIEU_1]", {"Lyon"}}}));
    ASSERT_TRUE(restored) << restored.error();
    // The whole part is compared, so a change anywhere else in the document would fail too.
    EXPECT_EQ(unzipped(restored->bytes, "word/document.xml"), word_document(c.restored));
    EXPECT_EQ(restored->report.unknown, std::vector<std::string>{});
  }
}

TEST(OfficeRestore, PackageWithoutLabelsKeepsEveryMember) {
  // "[ici]" has brackets but not the form of a label, so it must not be reported as unknown. The
  // comment's author checks that restoring does not replace author names as an export does.
  const std::vector<ZipEntry> members = {
      {"word/document.xml", word_document("<w:p><w:r><w:t>Rien [ici]</w:t></w:r></w:p>")},
      {"word/comments.xml",
       testing::word_part("comments", "<w:comment w:author=\"Jean Dupont\"/>")}};
  const auto restored =
      restore_office_file(testing::make_package(members), document::DocumentKind::word,
                          table_of({{"[PERSONNE_1]", {"Jean Dupont"}}}));
  ASSERT_TRUE(restored) << restored.error();
  EXPECT_EQ(restored->report, RestoreReport{});
  for (const ZipEntry& member : members) {
    EXPECT_EQ(unzipped(restored->bytes, member.name), member.data) << member.name;
  }
}

TEST(OfficeRestore, TextFilesKeepTheirLineEndingsAndMark) {
  struct Case {
    std::string input;
    std::string restored;
    RestoreReport report;
  };
  // The first case counts two persons and one place, and its last line must stay without a line
  // ending. In the third, the byte E9 followed by a space is not valid UTF-8. The expected literal
  // there is split after the mark because "Caf" consists of hexadecimal digits, which would
  // otherwise be read as part of the \xBF escape.
  const std::vector<Case> cases = {
      {"Nom;Ville\r\n[PERSONNE_1];[LIEU_1]\r\n[PERSONNE_1];[LIEU_7]",
       "Nom;Ville\r\nJean Dupont;Lyon\r\nJean Dupont;[LIEU_7]",
       {.replaced = 3, .unknown = {"[LIEU_7]"}}},
      {"\xEF\xBB\xBF[PERSONNE_1]\n", "\xEF\xBB\xBFJean Dupont\n", {.replaced = 1, .unknown = {}}},
      // Read as Windows-1252, written as UTF-8 with its mark.
      {"Caf\xE9 [LIEU_1]\n",
       "\xEF\xBB\xBF"
       "Café Lyon\n",
       {.replaced = 1, .unknown = {}}},
      {"Rien à restaurer.\n", "Rien à restaurer.\n", {}},
  };
  // Both kinds must give the same bytes: for these values the delimited form adds no quotes and
  // leaves the separators alone.
  for (const document::DocumentKind kind :
       {document::DocumentKind::text, document::DocumentKind::delimited}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.input);
      const auto restored = restore_office_file(
          c.input, kind, table_of({{"[PERSONNE_1]", {"Jean Dupont"}}, {"[LIEU_1]", {"Lyon"}}}));
      ASSERT_TRUE(restored) << restored.error();
      EXPECT_EQ(restored->bytes, c.restored);
      EXPECT_EQ(restored->report, c.report);
    }
  }
}

TEST(OfficeRestore, ReaderFailuresAreReturned) {
  // The table is empty, so the error can only come from reading the input. Only the start of the
  // message is compared, which leaves room for a detail after it.
  const auto not_a_package =
      restore_office_file("pas une archive", document::DocumentKind::word, {});
  ASSERT_FALSE(not_a_package);
  EXPECT_TRUE(not_a_package.error().starts_with("Ce fichier n'est pas un document Office valide"))
      << not_a_package.error();
}

}  // namespace
}  // namespace zephane::office
