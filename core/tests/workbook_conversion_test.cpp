/*
 * Checks the conversion of .xls and .ods workbooks into .xlsx packages, along with the
 * child-process reading, the number and column writing and the parsing of French cell texts that
 * surround it. Most tests take a stored workbook, or build one from records or XML, pass it
 * through converted and read the package back. openpyxl, run as a separate command, gives the
 * typed values, while the program's own reader gives the displayed texts. Both readings key cells
 * as "Sheet!A1", so comparing whole maps catches missing and extra cells as well as changed ones.
 * Where the exact XML matters, member takes one part out of the package.
 */
#include "zephane/office/workbook_conversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "biff_builders.h"
#include "office/reading/compound_file.h"
#include "office/reading/freexl_reader.h"
#include "office/reading/isolated_reading.h"
#include "office/reading/workbook.h"
#include "office/reading/xlsx_writer.h"
#include "office/reading/zip_archive.h"
#include "office_test_support.h"
#include "zephane/office/office_document.h"

namespace zephane::office {
namespace {

// An independent reading of a package: each sheet's state in workbook order, and each
// non-empty cell as "Sheet!A1" with its value as Python writes it (dates as datetime).
struct IndependentReading {
  // A vector, so that a comparison also checks the order of the sheets. The map below compares
  // cells whatever order they were printed in.
  std::vector<std::pair<std::string, std::string>> sheet_states;
  std::map<std::string, std::string> cells;
};

// Prints one tab-separated line per sheet ("S") or cell ("C"), the format read_with_openpyxl
// splits. %r keeps a value on one line, since Python's repr writes a tab or line break inside a
// text as an escape. Titles are printed raw, so a sheet name with a tab or line break would upset
// the split.
constexpr const char* openpyxl_dump = R"(
import sys, openpyxl
book = openpyxl.load_workbook(open(sys.argv[1], "rb"))  # a file object: no extension check
for sheet in book.worksheets:
    print("S\t%s\t%s" % (sheet.title, sheet.sheet_state))
    # The stored cells only: walking the grid of a sheet with far-apart cells never ends.
    for _, cell in sorted(sheet._cells.items()):
        if cell.value is not None:
            print("C\t%s!%s\t%r" % (sheet.title, cell.coordinate, cell.value))
)";

IndependentReading read_with_openpyxl(const std::string& xlsx) {
  // Both files are named locals, so they last until the function returns, well past the command
  // that opens them by path.
  const testing::TempFile package(xlsx);
  const testing::TempFile script(openpyxl_dump);
  // Debian's interpreter, which has Debian's openpyxl whatever python3 is first on PATH.
  const auto output = testing::run_command("/usr/bin/python3 " + script.path().string() + " " +
                                           package.path().string() + " 2>/dev/null");
  // An ASSERT would not compile here, because it returns without a value. On failure the function
  // goes on and returns what was printed, so the caller's comparison fails too. Python's own error
  // text goes to /dev/null; take the redirection out of the command to see it.
  EXPECT_EQ(output.status, 0) << "openpyxl could not read the package";
  IndependentReading reading;
  std::istringstream lines(output.out);
  for (std::string line; std::getline(lines, line);) {
    // For "C", tab, "Clients!A1", tab, "'Nom'", first is 1 and second is 12: the key is the 10
    // characters from position 2 and the value is the rest from position 13. With no tab at all,
    // first + 1 wraps to 0 and the second search finds nothing either, so the check below skips
    // the line before any substr.
    const std::size_t first = line.find('\t');
    const std::size_t second = line.find('\t', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    std::string key = line.substr(first + 1, second - first - 1);
    std::string value = line.substr(second + 1);
    // A line starts with one letter, so at most one of these two branches runs and key and value
    // are moved from once at most.
    if (line[0] == 'S') reading.sheet_states.emplace_back(std::move(key), std::move(value));
    if (line[0] == 'C') reading.cells[std::move(key)] = std::move(value);
  }
  return reading;
}

// This program's own reading: each sheet with its hidden state, and each cell that shows
// a text as "Sheet!A1" with that text.
struct OwnReading {
  // The flag is true for a hidden sheet, where openpyxl gives the word "hidden" instead of
  // "visible".
  std::vector<std::pair<std::string, bool>> sheets_hidden;
  std::map<std::string, std::string> cells;
};

// Opens the package as an Excel document and asks for the text of each cell its sheets record. A
// package that cannot be opened fails the test and gives an empty reading, so the caller's
// comparison still runs.
OwnReading read_with_own_reader(const std::string& xlsx) {
  OwnReading reading;
  const auto document = read_office_document(xlsx, document::DocumentKind::excel);
  // The error is streamed only when the expectation fails, so error() is not called on a document
  // that was read.
  EXPECT_TRUE(document.has_value()) << document.error();
  if (!document) return reading;
  const OfficePackage& package = *document->package();
  for (const SheetInfo& sheet : package.sheets) {
    reading.sheets_hidden.emplace_back(sheet.name, sheet.hidden);
    // part is an optional index into package.parts. A sheet without one is still listed with its
    // hidden state but adds no cells.
    if (!sheet.part) continue;
    for (const CellRecord& cell : sheet_cells(package.parts[*sheet.part].events)) {
      const auto text = sheet_cell_text(package.entries, package.parts, package.paragraphs,
                                        *sheet.part, cell.reference);
      // A cell without a text is left out of the map rather than stored as empty, so an expected
      // map must not list it.
      if (text) reading.cells[sheet.name + "!" + cell.reference] = text->text;
    }
  }
  return reading;
}

// Converts a workbook that should give no warning at all; a test that expects warnings has to call
// convert_workbook_to_xlsx itself. After a failure it returns an empty string, which the readers
// above then report as an unreadable package.
std::string converted(const std::string& workbook) {
  auto xlsx = convert_workbook_to_xlsx(workbook);
  EXPECT_TRUE(xlsx.has_value()) << xlsx.error();
  if (!xlsx) return "";
  EXPECT_EQ(xlsx->warnings, std::vector<std::string>());
  return xlsx->package;
}

// Finds a package member by its exact name, such as "xl/workbook.xml". A missing member fails the
// test instead of passing for an empty one, and the text returned is a string of its own,
// independent of the archive entries.
std::string member(const std::string& package, std::string_view name) {
  const auto entries = read_zip_archive(package);
  EXPECT_TRUE(entries.has_value());
  if (!entries) return "";
  for (const ZipEntry& entry : *entries) {
    if (entry.name == name) return std::string(entry.data);
  }
  ADD_FAILURE() << "no member " << name;
  return "";
}

std::string workbook_fixture(const std::string& name) {
  return testing::read_file(testing::fixture("workbooks/" + name));
}

// An .ods package around the given tables and automatic styles.
std::string ods_package(const std::string& tables, const std::string& styles = "") {
  // tables and styles are inserted as raw XML: callers escape special characters themselves, and a
  // test can pass broken markup. A prefix used in them must be declared here, as calcext is for
  // error cells.
  const std::string content =
      R"(<?xml version="1.0" encoding="UTF-8"?>)"
      R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
      R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
      R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
      R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
      R"( xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0">)"
      "<office:automatic-styles>" +
      styles +
      "</office:automatic-styles>"
      "<office:body><office:spreadsheet>" +
      tables + "</office:spreadsheet></office:body></office:document-content>";
  // OpenDocument wants mimetype as the first entry of the package, so it is listed first.
  return testing::make_package(
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

// name and rows are inserted unescaped. attributes follows the closing quote of the name directly,
// so it must begin with a space, as in " table:style-name=...".
std::string table(const std::string& name, const std::string& rows,
                  const std::string& attributes = "") {
  return "<table:table table:name=\"" + name + "\"" + attributes + ">" + rows + "</table:table>";
}

// As in table, attributes must begin with a space, since it directly follows the element's name.
std::string row(const std::string& cells, const std::string& attributes = "") {
  return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

// One cell with both of its expected forms: the number in Clients!D2 is "1234.5" for openpyxl and
// "1234,5" as displayed. Pointers to literals let the table below be constexpr.
struct ExpectedCell {
  const char* cell;
  const char* independent;  // as openpyxl gives it
  const char* displayed;    // as this program's own reader shows it
};

// The cells of the workbook fixture that its two formats keep alike.
constexpr ExpectedCell fixture_cells[] = {
    {"Clients!A1", "'Nom'", "Nom"},
    {"Clients!B1", "'Naissance'", "Naissance"},
    {"Clients!C1", "'Actif'", "Actif"},
    {"Clients!D1", "'Montant'", "Montant"},
    {"Clients!E1", "'Saisie'", "Saisie"},
    {"Clients!A2", "'Éloïse Müller'", "Éloïse Müller"},
    {"Clients!B2", "datetime.datetime(1985, 3, 15, 0, 0)", "15/03/1985"},
    {"Clients!C2", "True", "VRAI"},
    {"Clients!D2", "1234.5", "1234,5"},
    {"Clients!E2", "'2024-03-15'", "2024-03-15"},  // a text that looks like a date stays text
    {"Clients!A3", "\"Gaëlle & <Co> l'Œil\"", "Gaëlle & <Co> l'Œil"},
    {"Clients!C3", "True", "VRAI"},  // a formula's result
    {"Clients!D3", "-0.1", "-0,1"},
    {"Clients!E3", "42", "42"},
    {"Clients!A4", "'Éloïse Müller (copie)'", "Éloïse Müller (copie)"},
    {"Clients!D4", "2469", "2469"},
    {"Clients!F2", "datetime.datetime(1985, 4, 14, 0, 0)", "14/04/1985"},  // a formula's date
    {"Cachée!A1", "'Numéro secret'", "Numéro secret"},
    {"Cachée!B1", "612345678", "612345678"},
    {"Plage!C5", "3.25", "3,25"},
    {"Plage!D7", "'fin'", "fin"},
};

TEST(WorkbookConversion, FixturesKeepSheetsAndValues) {
  struct Case {
    const char* fixture;
    // Kept out of fixture_cells because the formats differ here: the .xls files keep 10:30, the
    // .ods file gives midnight.
    ExpectedCell date_time;  // 15 March 2024 at 10:30
  };
  // Each fixture must give all of fixture_cells plus its own Clients!B3, with nothing else in the
  // package.
  const Case cases[] = {
      {"workbook.xls",
       {"Clients!B3", "datetime.datetime(2024, 3, 15, 10, 30)", "15/03/2024 10:30"}},
      // The same workbook, which FreeXL gives up on: read from its records alone.
      {"sst-uncounted.xls",
       {"Clients!B3", "datetime.datetime(2024, 3, 15, 10, 30)", "15/03/2024 10:30"}},
      // An OpenDocument date-time keeps its day only.
      {"workbook.ods", {"Clients!B3", "datetime.datetime(2024, 3, 15, 0, 0)", "15/03/2024"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string xlsx = converted(workbook_fixture(c.fixture));
    const IndependentReading independent = read_with_openpyxl(xlsx);
    const std::vector<std::pair<std::string, std::string>> states{
        {"Clients", "visible"}, {"Cachée", "hidden"}, {"Plage", "visible"}};
    EXPECT_EQ(independent.sheet_states, states);
    // Built afresh for each fixture, so the date-time of one case cannot leak into the next.
    std::map<std::string, std::string> expected_independent;
    std::map<std::string, std::string> expected_displayed;
    for (const ExpectedCell& cell : fixture_cells) {
      expected_independent[cell.cell] = cell.independent;
      expected_displayed[cell.cell] = cell.displayed;
    }
    expected_independent[c.date_time.cell] = c.date_time.independent;
    expected_displayed[c.date_time.cell] = c.date_time.displayed;
    // Whole maps are compared: a cell made up for a gap, such as an empty B4, would fail as surely
    // as a lost one.
    EXPECT_EQ(independent.cells, expected_independent);

    const OwnReading own = read_with_own_reader(xlsx);
    const std::vector<std::pair<std::string, bool>> hidden{
        {"Clients", false}, {"Cachée", true}, {"Plage", false}};
    EXPECT_EQ(own.sheets_hidden, hidden);
    EXPECT_EQ(own.cells, expected_displayed);
  }
}

// FreeXL answers such a workbook with no sheet at all, a success it does not check for.
TEST(WorkbookConversion, AWorkbookFreeXLCannotListIsReadFromItsRecords) {
  // The stream is taken out of its compound file and wrapped in a new one under the same name.
  // FreeXL's refusal then comes from the records of the stream and not from the container around
  // them.
  const auto stream = read_compound_stream(workbook_fixture("sst-uncounted.xls"), {"Workbook"});
  ASSERT_TRUE(stream) << stream.error();
  const auto freexl = read_freexl_sheets(write_compound_file("Workbook", *stream));
  ASSERT_FALSE(freexl.has_value());
  // The message is compared up to the opening parenthesis, which leaves the reason inside it free
  // to change.
  EXPECT_TRUE(freexl.error().starts_with("Ce classeur ne peut pas être lu (")) << freexl.error();
  // The two packages must match byte for byte, so reading from the records has to give the same
  // sheets, values and order as the ordinary route. This also requires the writer to put nothing
  // variable, such as the current time, into a package.
  EXPECT_EQ(converted(workbook_fixture("sst-uncounted.xls")),
            converted(workbook_fixture("workbook.xls")));
}

// Legacy workbooks as other writers leave them, made here record by record; LibreOffice
// (soffice --headless --convert-to csv) reads the stream named BOOK and the first versions'
// LABEL and NUMBER records as these cells. The formulas of the fourth version keep the
// result their writer cached, as every other formula does; LibreOffice recomputes them.
TEST(WorkbookConversion, LegacyRecordsAndStreamNamesAreReadAsOtherReadersReadThem) {
  using namespace testing;
  using Extent = std::pair<std::uint16_t, std::uint16_t>;
  // labelsst_record takes row, column and an index into the shared strings, all from 0: (2, 0, 2)
  // puts "Marie Curie" in A3. Extent holds the row and column counts, one past the last index, so
  // {3, 2} covers A1 to B3.
  const std::string book = xls_file(
      "BOOK", biff_workbook_stream(
                  BiffVersion::biff8, {sst_record({"Nom", "Jean Dupont", "Marie Curie"})},
                  {{"Feuille1",
                    {labelsst_record(0, 0, 0), labelsst_record(1, 0, 1), number_record(1, 1, 42),
                     labelsst_record(2, 0, 2), number_record(2, 1, 3.5)},
                    Extent{3, 2}}}));
  // There is no shared string table here: each label record carries its own text. \xE9 and \xE8
  // are the single-byte Western codes of é and è, and the expected "Hélène Petit" shows that they
  // must be converted to UTF-8.
  const std::string old_records = xls_file(
      "Book", biff_workbook_stream(
                  BiffVersion::biff5, {},
                  {{"Feuille1",
                    {old_label_record(0, 0, "Nom"), old_label_record(1, 0, "Jean Dupont"),
                     old_number_record(1, 1, 42), old_label_record(2, 0, "H\xE9l\xE8ne Petit"),
                     old_number_record(2, 1, 3.5)},
                    Extent{3, 2}}}));
  std::vector<std::string> cells = {labelsst_record(0, 0, 0), labelsst_record(0, 1, 1),
                                    labelsst_record(0, 2, 2)};
  // Row 1 takes string 3 ("Jean Dupont"), 1000 and a cached 1200; row 2 takes string 4 ("Marie
  // Curie"), 2000 and 2400. Indexes 0 to 2 are the headings, hence 2 + row.
  for (std::uint16_t row = 1; row <= 2; ++row) {
    cells.push_back(labelsst_record(row, 0, 2 + row));
    cells.push_back(number_record(row, 1, 1000 * row));
    cells.push_back(biff4_formula_record(row, 2, 1200 * row));
  }
  cells.push_back(labelsst_record(3, 0, 5));
  cells.push_back(number_record(3, 1, 3000));
  // A formula whose result is a text, next to the numeric results above. It must show as "Lyon" in
  // C4.
  cells.push_back(biff4_text_formula_records(3, 2, "Lyon"));
  const std::string fourth_formulas = xls_file(
      "Workbook", biff_workbook_stream(BiffVersion::biff8,
                                       {sst_record({"Nom", "Salaire", "Brut", "Jean Dupont",
                                                    "Marie Curie", "H\xE9l\xE8ne Petit"})},
                                       {{"Paie", cells, Extent{4, 3}}}));
  const struct {
    const char* name;
    std::string workbook;
    std::map<std::string, std::string> cells;
  } cases[] = {
      {"a BIFF8 stream named BOOK",
       book,
       {{"Feuille1!A1", "Nom"},
        {"Feuille1!A2", "Jean Dupont"},
        {"Feuille1!B2", "42"},
        {"Feuille1!A3", "Marie Curie"},
        {"Feuille1!B3", "3,5"}}},
      {"BIFF5 with the first versions' records",
       old_records,
       {{"Feuille1!A1", "Nom"},
        {"Feuille1!A2", "Jean Dupont"},
        {"Feuille1!B2", "42"},
        {"Feuille1!A3", "Hélène Petit"},
        {"Feuille1!B3", "3,5"}}},
      {"formulas of the fourth version",
       fourth_formulas,
       {{"Paie!A1", "Nom"},
        {"Paie!B1", "Salaire"},
        {"Paie!C1", "Brut"},
        {"Paie!A2", "Jean Dupont"},
        {"Paie!B2", "1000"},
        {"Paie!C2", "1200"},
        {"Paie!A3", "Marie Curie"},
        {"Paie!B3", "2000"},
        {"Paie!C3", "2400"},
        {"Paie!A4", "Hélène Petit"},
        {"Paie!B4", "3000"},
        {"Paie!C4", "Lyon"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // converted also expects an empty list of warnings, so these older records must be read
    // without being reported as unreadable.
    EXPECT_EQ(read_with_own_reader(converted(c.workbook)).cells, c.cells);
  }
}

// A cell record that cannot be read is named in a warning for its sheet; the others stay.
TEST(WorkbookConversion, RecordsThatCannotBeReadAreNamed) {
  using namespace testing;
  // A number record for row 1, column 1 whose value stops after two of its eight bytes. Its header
  // matches this short body, so the records around it can still be read.
  const std::string cut_number = biff_record(0x0203, le16(1) + le16(1) + le16(0) + "\x01\x02");
  // The second unreadable record is labelsst_record(2, 0, 7): it asks for string 7 while the table
  // holds two, at indexes 0 and 1.
  const std::string workbook = xls_file(
      "Workbook", biff_workbook_stream(BiffVersion::biff8, {sst_record({"Nom", "Jean Dupont"})},
                                       {{"Clients",
                                         {labelsst_record(0, 0, 0), labelsst_record(1, 0, 1),
                                          labelsst_record(2, 0, 7), cut_number},
                                         std::pair<std::uint16_t, std::uint16_t>{3, 2}}}));
  // Called directly because converted would fail on the warning expected here.
  const Result<ConvertedWorkbook> xlsx = convert_workbook_to_xlsx(workbook);
  ASSERT_TRUE(xlsx) << xlsx.error();
  // One warning covers the sheet: it counts both records and gives the type of each, 0x00FD for
  // the string cell and 0x0203 for the number.
  EXPECT_EQ(xlsx->warnings,
            std::vector<std::string>{
                "Onglet « Clients » : 2 enregistrements de cellule illisibles (types 0x00FD, "
                "0x0203) n'ont pas pu être lus : ces cellules ne sont ni analysées ni gardées "
                "dans le fichier produit. Vérifiez-les dans le classeur d'origine."});
  // B2 and A3 are absent from the reading. The two good cells of the same sheet are kept, so one
  // bad record does not cost the rest.
  EXPECT_EQ(
      read_with_own_reader(xlsx->package).cells,
      (std::map<std::string, std::string>{{"Clients!A1", "Nom"}, {"Clients!A2", "Jean Dupont"}}));
}

TEST(WorkbookConversion, WritesSheetsInPlaceUnderTheirPositions) {
  const std::string xlsx = converted(workbook_fixture("workbook.xls"));
  // The comparison is exact, down to the order of attributes. sheetId and rId count from 1 in
  // workbook order, and the hidden sheet keeps its place in the count, so "Plage" is number 3 and
  // its cells are in sheet3.xml. Just the hidden sheet carries a state attribute.
  EXPECT_EQ(member(xlsx, "xl/workbook.xml"),
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
            R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
            R"(<sheets><sheet name="Clients" sheetId="1" r:id="rId1"/>)"
            R"(<sheet name="Cachée" sheetId="2" state="hidden" r:id="rId2"/>)"
            R"(<sheet name="Plage" sheetId="3" r:id="rId3"/></sheets></workbook>)");
  // The range starts at C5; the empty sixth row gives no row element.
  EXPECT_EQ(
      member(xlsx, "xl/worksheets/sheet3.xml"),
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
      R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<sheetData><row r="5"><c r="C5"><v>3.25</v></c></row>)"
      R"(<row r="7"><c r="D7" t="inlineStr"><is><t xml:space="preserve">fin</t></is></c></row>)"
      R"(</sheetData></worksheet>)");
}

TEST(WorkbookConversion, KeepsTheCalendarDayOf1904Workbooks) {
  // The 1904 system counts days from 1 January 1904, 1462 days behind the usual count: 15 March
  // 2024 is 43904 there and 45366 in the 1900 system. A serial copied unchanged into a package
  // that uses the 1900 system would come out 1462 days, about four years, too early.
  const IndependentReading independent =
      read_with_openpyxl(converted(workbook_fixture("dates-1904.xls")));
  const std::map<std::string, std::string> expected{
      {"Dates!A1", "datetime.datetime(2024, 3, 15, 0, 0)"},
      {"Dates!A2", "datetime.datetime(1904, 1, 2, 0, 0)"},
      {"Dates!A3", "datetime.datetime(2024, 3, 16, 0, 0)"},  // a formula's result
  };
  EXPECT_EQ(independent.cells, expected);
}

TEST(WorkbookConversion, ReadsOpenDocumentCellTypes) {
  const std::string cells =
      R"(<table:table-cell office:value-type="date" office:date-value="2024-03-15T10:30:00"/>)"
      R"(<table:table-cell office:value-type="date" office:date-value="2024-13-01"/>)"
      R"(<table:table-cell office:value-type="time" office:time-value="PT10H30M00S"/>)"
      R"(<table:table-cell office:value-type="string" office:string-value="")"
      R"( calcext:value-type="error"><text:p>#DIV/0!</text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="boolean" office:boolean-value="false"/>)"
      R"(<table:table-cell office:value-type="percentage" office:value="0.25"/>)"
      R"(<table:table-cell office:value-type="float" office:value="3"/>)"
      R"(<table:table-cell office:value-type="string"><text:p>un<text:s text:c="3"/>deux</text:p>)"
      R"(<text:p>trois<text:tab/><text:span>quatre</text:span></text:p>)"
      R"(<office:annotation><text:p>commentaire</text:p></office:annotation></table:table-cell>)"
      "<table:table-cell office:value-type=\"string\"><text:p>a\x01"
      "b\x0B"
      "c</text:p></table:table-cell>"
      R"(<table:table-cell office:value-type="string"><text:p>a &lt; b &amp; c</text:p></table:table-cell>)";
  const std::string xlsx = converted(ods_package(table("Types", row(cells))));
  // The texts are in Python's repr, so H1 shows an escaped line break between the two paragraphs
  // and an escaped tab. The three spaces come from text:c="3", and the annotation's text is left
  // out of the cell.
  const std::map<std::string, std::string> expected{
      {"Types!A1", "datetime.datetime(2024, 3, 15, 0, 0)"},
      {"Types!B1", "'2024-13-01'"},
      {"Types!C1", "'PT10H30M00S'"},
      {"Types!D1", "'#DIV/0!'"},
      {"Types!E1", "False"},
      {"Types!F1", "0.25"},
      {"Types!G1", "3"},
      {"Types!H1", "'un   deux\\ntrois\\tquatre'"},
      {"Types!I1", "'abc'"},  // control characters that XML forbids are dropped
      {"Types!J1", "'a < b & c'"},
  };
  EXPECT_EQ(read_with_openpyxl(xlsx).cells, expected);
  // openpyxl undoes the escaping, so the stored form is checked in the sheet's XML as well.
  EXPECT_NE(member(xlsx, "xl/worksheets/sheet1.xml").find(">a &lt; b &amp; c</t>"),
            std::string::npos);
}

TEST(WorkbookConversion, EscapesSheetNamesAndKeepsHiddenOnes) {
  // A sheet is hidden through its style here: the second table names ta2, whose display is false,
  // and must come out with state="hidden".
  const std::string styles = R"(<style:style style:name="ta2" style:family="table">)"
                             R"(<style:table-properties table:display="false"/></style:style>)";
  const std::string cell = R"(<table:table-cell office:value-type="float" office:value="1"/>)";
  const std::string xlsx = converted(ods_package(
      table("A &amp; B", row(cell)) + table("&lt;x&gt;", row(cell), R"( table:style-name="ta2")") +
          table("Vide", ""),
      styles));
  // The names must be escaped once in the output. Escaping the source text again without decoding
  // it would give "&amp;amp;" in the first name.
  const std::string workbook = member(xlsx, "xl/workbook.xml");
  EXPECT_NE(workbook.find(R"(<sheet name="A &amp; B" sheetId="1" r:id="rId1"/>)"
                          R"(<sheet name="&lt;x&gt;" sheetId="2" state="hidden" r:id="rId2"/>)"
                          R"(<sheet name="Vide" sheetId="3" r:id="rId3"/>)"),
            std::string::npos)
      << workbook;
  // "Vide" has no rows but is still a sheet, and a worksheet part needs its sheetData element even
  // when it is empty.
  EXPECT_NE(member(xlsx, "xl/worksheets/sheet3.xml").find("<sheetData></sheetData>"),
            std::string::npos);
}

TEST(WorkbookConversion, SkipsRepeatedEmptyRowsAndColumns) {
  // 16383 empty columns put the first value at index 16383, column XFD, the last one. Row 1 and
  // 1048574 empty rows put the second value in row 1 + 1048574 + 1 = 1048576, the last row.
  const std::string rows =
      row(R"(<table:table-cell table:number-columns-repeated="16383"/>)"
          R"(<table:table-cell office:value-type="float" office:value="1"/>)") +
      row(R"(<table:table-cell table:number-columns-repeated="16384"/>)",
          R"( table:number-rows-repeated="1048574")") +
      row(R"(<table:table-cell office:value-type="float" office:value="2"/>)");
  // The gap spans about 17 billion cells (1048574 * 16384), so a package under 4000 bytes shows
  // that nothing is written for the skipped rows and columns.
  const std::string xlsx = converted(ods_package(table("Grande", rows)));
  EXPECT_LT(xlsx.size(), 4000u);
  const std::map<std::string, std::string> expected{{"Grande!XFD1", "1"}, {"Grande!A1048576", "2"}};
  EXPECT_EQ(read_with_openpyxl(xlsx).cells, expected);
}

TEST(WorkbookConversion, RefusesWhatItCannotConvert) {
  const std::string protection =
      "Ce classeur ne peut pas être lu (le classeur est protégé par un mot de passe). S'il est "
      "protégé par un mot de passe, retirez la protection puis réessayez.";
  // The same message as for protection but with another reason in parentheses. A crash of the
  // child process gives it as well, in the IsolatedReading test.
  const std::string damaged =
      "Ce classeur ne peut pas être lu (structure du fichier endommagée). S'il est protégé par "
      "un mot de passe, retirez la protection puis réessayez.";
  const std::string too_large =
      "Ce classeur est trop volumineux pour être converti. Enregistrez-le au format .xlsx dans "
      "votre tableur, puis ouvrez ce fichier .xlsx.";
  // Fills a whole row; repeated over 1048576 rows it stands for some 17 billion filled cells,
  // which must be refused as too large. The "cell past the grid" case cuts this text before "
  // table:number" to get a single cell and puts it after 16384 empty columns, at index 16384, one
  // past the last column.
  const std::string filled_row =
      R"(<table:table-cell office:value-type="float" office:value="1" table:number-columns-repeated="16384"/>)";
  // The manifest declares content.xml as encrypted and its bytes are not XML. The protection
  // message is expected, so the manifest has to count before the content is judged damaged.
  const std::string encrypted_ods = testing::make_package(
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
       {"META-INF/manifest.xml",
        "<manifest:manifest><manifest:file-entry manifest:full-path=\"content.xml\">"
        "<manifest:encryption-data/></manifest:file-entry></manifest:manifest>"},
       {"content.xml", "\x8F\x12\x99"}});
  struct Case {
    const char* name;
    std::string bytes;
    // The start of the expected error rather than all of it: for the broken sheet, further detail
    // may follow "illisible : ".
    std::string message;
  };
  const Case cases[] = {
      {"protected xls", workbook_fixture("protected.xls"), protection},
      {"cut xls", workbook_fixture("corrupt.xls"), damaged},
      {"grid of 33 million cells", workbook_fixture("huge-grid.xls"), too_large},
      {"not a workbook", "%PDF-1.7",
       "Ce classeur ne peut pas être lu (format de classeur non reconnu). S'il est protégé par "
       "un mot de passe, retirez la protection puis réessayez."},
      {"protected ods", encrypted_ods, protection},
      {"ods without tables", ods_package(""), "Ce classeur ne contient aucun onglet."},
      {"broken sheet", ods_package(table("Paie", "<table:table-row><text:p></table:table-row>")),
       "Onglet « Paie » illisible : "},
      {"repeated filled rows",
       ods_package(table("Pleine", row(filled_row, R"( table:number-rows-repeated="1048576")"))),
       too_large},
      {"cell past the grid",
       ods_package(
           table("Large", row(R"(<table:table-cell table:number-columns-repeated="16384"/>)" +
                              filled_row.substr(0, filled_row.find(" table:number")) + "/>"))),
       "Onglet « Large » illisible : une cellule dépasse la dernière ligne ou la dernière "
       "colonne d'une feuille Excel"},
  };
  for (const Case& c : cases) {
    const auto result = convert_workbook_to_xlsx(c.bytes);
    // error() may be read only on a failure, so a case that converts ends the test here, with its
    // name in the output.
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_TRUE(result.error().starts_with(c.message)) << c.name << ": " << result.error();
  }
}

TEST(IsolatedReading, GivesTheReadersAnswerAndOutlivesItsCrash) {
  // The values have to survive the way back from the child process unchanged. They include a
  // negative integer, 0.1, which has no exact binary form, a row gap from 1 to 4, and a text with
  // a zero byte. That text needs its length of 4 (two bytes for é, the zero, x), because a plain
  // literal would stop at the zero.
  const std::vector<WorkbookSheet> sheets{
      {"Données",
       false,
       {{0, 0, std::int64_t{-7}},
        {0, 1, 0.1},
        {0, 2, true},
        {1, 0, DateSerial{45366.4375}},
        {1, 1, IsoDateText{"2024-03-15"}},
        {4, 2, std::string("é\0x", 4)}}},
      {"Cachée", true, {}},
  };
  const auto answer =
      read_in_child_process([&] { return Result<std::vector<WorkbookSheet>>(sheets); });
  ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(*answer, sheets);

  // A refusal by the reader itself comes back word for word and is not replaced by the message for
  // a crash.
  const auto refusal =
      read_in_child_process([] { return Result<std::vector<WorkbookSheet>>(fail("refusé")); });
  EXPECT_EQ(refusal, Result<std::vector<WorkbookSheet>>(fail("refusé")));

  // abort would end the test program if the reader ran in this process. The return type is written
  // out because the body returns nothing to deduce it from.
  const auto crash =
      read_in_child_process([]() -> Result<std::vector<WorkbookSheet>> { std::abort(); });
  ASSERT_FALSE(crash.has_value());
  EXPECT_EQ(crash.error(),
            "Ce classeur ne peut pas être lu (structure du fichier endommagée). S'il est protégé "
            "par un mot de passe, retirez la protection puis réessayez.");
}

TEST(XlsxWriter, WritesNumbersAndColumnLetters) {
  // The text is the shortest that reads back as the same double, with no exponent, however large
  // or small the number: 1.5e-7 becomes 0.00000015. Negative zero loses its sign.
  const std::pair<double, const char*> numbers[] = {
      {3.0, "3"},
      {0.25, "0.25"},
      {0.1, "0.1"},
      {-0.1, "-0.1"},
      {-0.0, "0"},
      {1e20, "100000000000000000000"},
      {1.5e-7, "0.00000015"},
      {45366.4375, "45366.4375"},
  };
  for (const auto& [value, text] : numbers) EXPECT_EQ(shortest_decimal(value), text) << text;
  // Columns count from 0, and the letters have no zero digit: A to Z take 0 to 25, the 676 pairs
  // take 26 to 701, and AAA starts at 702. 16383 is the last column of a sheet.
  const std::pair<std::uint32_t, const char*> columns[] = {
      {0, "A"}, {25, "Z"}, {26, "AA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
  for (const auto& [column, letters] : columns) EXPECT_EQ(column_letters(column), letters);
}

TEST(CellTextToValue, ReadsFrenchNumbersAndDates) {
  struct Case {
    const char* text;
    // Whether the text may be read as a date: "15/03/2024" gives 45366 with it and nothing without
    // it. A plain number such as "1985" is accepted even when it is set.
    bool date;
    // Written as a package stores it, with a point for the French comma; empty when the text has
    // no such value.
    std::optional<std::string> value;
  };
  // Serials count days from 30 December 1899, so 31/12/1899 is 1, 01/01/1900 is 2 and 1/3/1900 is
  // 2 + 31 + 28 = 61. Days are held to 1 to 31 and months to 1 to 12, but not to the month's
  // length: 31/02/2021 is 1 February (44228) plus 30 days, 44258. Numbers with leading zeros, such
  // as "007", are refused, since a number would lose the zeros.
  const Case cases[] = {
      {"15/03/2024", true, "45366"},
      {"01/01/1900", true, "2"},
      {"1/3/1900", true, "61"},
      {"31/12/1899", true, "1"},
      {"29/12/1899", true, "-1"},
      {"31/02/2021", true, "44258"},  // runs on to 3 March
      {"32/01/2021", true, std::nullopt},
      {"15/13/2024", true, std::nullopt},
      {"00/01/2024", true, std::nullopt},
      {"15/03/2024", false, std::nullopt},
      {"1985", true, "1985"},
      {"15/03/24", true, std::nullopt},
      {"0", false, "0"},
      {"10", false, "10"},
      {"1,5", false, "1.5"},
      {"-3", false, "-3"},
      {"0,5", false, "0.5"},
      {"-0,25", false, "-0.25"},
      {"007", false, std::nullopt},
      {"-01", false, std::nullopt},
      {"1.5", false, std::nullopt},
      {"1 000", false, std::nullopt},
      {"1,", false, std::nullopt},
      {",5", false, std::nullopt},
      {"-", false, std::nullopt},
      {"", false, std::nullopt},
      {"\xD9\xA1\xD9\xA2", false, std::nullopt},  // Arabic-Indic digits are no value text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cell_text_to_value(c.text, c.date), c.value) << c.text << " date=" << c.date;
  }
}

}  // namespace
}  // namespace zephane::office
