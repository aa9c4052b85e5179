#include <gtest/gtest.h>

#include "office/reading/workbook.h"
#include "office_test_support.h"

namespace zephane::office {
namespace {

using testing::read_package;

std::string worksheet(std::string_view rows) {
  return "<worksheet xmlns=\"urn:s\"><sheetData>" + std::string(rows) + "</sheetData></worksheet>";
}

std::vector<ZipEntry> workbook_with(std::string_view sheets, std::string_view relationships,
                                    std::vector<ZipEntry> more = {}) {
  std::vector<ZipEntry> members = {
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"urn:r\"><sheets>" + std::string(sheets) + "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships>" + std::string(relationships) + "</Relationships>"},
      {"xl/worksheets/sheet1.xml", worksheet("")},
  };
  members.insert(members.end(), more.begin(), more.end());
  return members;
}

TEST(Workbook, SheetStatesAndRelationshipTargets) {
  const OfficeDocument document =
      read_package(workbook_with("<sheet name=\"Un\" state=\"veryHidden\" r:id=\"r1\"/>"
                                 "<sheet name=\"Deux\" state=\"hidden\" r:id=\"r2\"/>"
                                 "<x:sheet name=\"Trois\" state=\"visible\" x:id=\"r3\"/>"
                                 "<sheet name=\"Quatre\" r:id=\"r4\"/>"
                                 "<sheet name=\"Cinq\" state=\"Visible\" r:id=\"r5\"/>"
                                 "<sheet name=\"Six\" id=\"r1\"/>"
                                 "<sheet r:id=\"absent\"/>",
                                 "<Relationship Id=\"r1\" Target=\"worksheets/sheet1.xml\"/>"
                                 "<Relationship Id=\"r2\" Target=\"/xl/worksheets/sheet1.xml\"/>"
                                 "<Relationship Id=\"r3\" Target=\"././worksheets/sheet1.xml\"/>"
                                 "<Relationship Id=\"r4\" Target=\"../xl/worksheets/sheet1.xml\"/>"
                                 "<Relationship Id=\"r5\" Target=\"worksheets/sheet9.xml\"/>"),
                   document::DocumentKind::excel);
  const auto& sheets = document.package()->sheets;
  ASSERT_EQ(sheets.size(), 7u);
  const std::optional<std::uint64_t> sheet1 = 0;  // the only parsed worksheet
  const std::vector<std::tuple<std::string, bool, std::optional<std::uint64_t>>> expected = {
      {"Un", true, sheet1}, {"Deux", true, sheet1}, {"Trois", false, sheet1}, {"Quatre", false, {}},
      {"Cinq", true, {}},   {"Six", false, {}},     {"", false, {}}};
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sheets[i].name, std::get<0>(expected[i]));
    EXPECT_EQ(sheets[i].hidden, std::get<1>(expected[i]));
    EXPECT_EQ(sheets[i].part, std::get<2>(expected[i]));
  }
}

TEST(Workbook, CellReferences) {
  const std::pair<const char*, std::optional<CellPosition>> cases[] = {
      {"A1", CellPosition{1, 1}},     {"b7", CellPosition{7, 2}},
      {"AA10", CellPosition{10, 27}}, {"XFD1048576", CellPosition{1048576, 16384}},
      {"A+5", CellPosition{5, 1}},    {"$A$1", std::nullopt},
      {"A0", std::nullopt},           {"12", std::nullopt},
      {"AB", std::nullopt},           {"", std::nullopt},
      {"A-1", std::nullopt},          {"A4294967296", std::nullopt},
      {"ZZZZZZZ1", std::nullopt},  // past 32 bits
  };
  for (const auto& [reference, position] : cases) {
    SCOPED_TRACE(reference);
    EXPECT_EQ(parse_cell_ref(reference), position);
  }
}

TEST(Workbook, DisplayedNumbersAndDates) {
  const StyleKinds kinds = {0, 1};
  struct Case {
    const char* value;
    std::uint64_t style;
    const char* shown;
  };
  const Case cases[] = {
      {"45000.5", 1, "15/03/2023 12:00"},
      {"0.75", 1, "18:00"},
      {"0", 1, ""},
      {"45000.99999999", 1, "15/03/2023"},
      {"1", 1, "31/12/1899"},
      {"61", 1, "01/03/1900"},
      {"2958465", 1, "31/12/9999"},
      {"2958466", 1, "2958466"},
      {"-1", 1, "-1"},
      {" 45000.5 ", 0, "45000,5"},
      {"45000.5", 7, "45000,5"},  // no such style
      {"7", 0, "7"},
      {"-0", 0, "0"},
      {"12.5", 0, "12,5"},
      {"0.001", 0, "0,001"},
      {"1E3", 0, "1000"},
      {"1234567890123456", 0, "1234567890123456"},
      {"+.5", 0, "0,5"},
      {"abc", 0, "abc"},
      {"inf", 0, "inf"},
      {"1e999", 0, "1e999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CellRecord cell;
    cell.value = c.value;
    cell.style = c.style;
    EXPECT_EQ(format_cell_number(cell, kinds), c.shown);
  }
}

TEST(Workbook, DateFormatsAmongTheCellFormats) {
  const std::vector<ZipEntry> entries = {
      {"xl/styles.xml",
       "<styleSheet><numFmts>"
       "<numFmt numFmtId=\"164\" formatCode=\"[$-40C]d mmmm yyyy\"/>"
       "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot; d&quot;\"/>"
       "<numFmt numFmtId=\"166\" formatCode=\"0&quot; jours de délai&quot;\"/>"
       "<numFmt numFmtId=\"167\" formatCode=\"[Red]#,##0\"/>"
       "<numFmt numFmtId=\"168\" formatCode=\"H:MM\"/>"
       "<numFmt numFmtId=\"169\" formatCode=\"[h]:mm:ss\"/>"
       "<numFmt numFmtId=\"14\" formatCode=\"General\"/>"
       "</numFmts><cellStyleXfs><xf numFmtId=\"164\"/></cellStyleXfs><cellXfs>"
       "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/>"
       "<xf numFmtId=\"168\"/><xf numFmtId=\"169\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/>"
       "<xf numFmtId=\"45\"/><xf numFmtId=\"23\"/><xf/><xf numFmtId=\"170\"/>"
       "</cellXfs><numFmts><numFmt numFmtId=\"170\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
       "<cellXfs/><xf numFmtId=\"22\"/></styleSheet>"}};
  EXPECT_EQ(read_cell_styles(entries), (StyleKinds{1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0}));
  EXPECT_TRUE(read_cell_styles({}).empty());
}

TEST(Workbook, CellsOfAWorksheet) {
  const std::string xml = worksheet(
      "<row r=\"1\"><x:c r=\"A1\" s=\"+2\" t=\"str\"><x:f>B1</x:f><x:v>a &amp; </x:v></x:c>"
      "<c r=\"A0\"><v>1</v></c><c><v>2</v></c><c r=\"B1\" s=\"-1\"/><c r=\"C1\"><v/></c></row>");
  const auto events = read_xml_events(xml);
  ASSERT_TRUE(events);
  const std::vector<CellRecord> cells = sheet_cells(*events);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].reference, "A1");
  EXPECT_EQ(cells[0].style, 2u);
  EXPECT_EQ(cells[0].cell_type, "str");
  EXPECT_EQ(cells[0].value, "a & ");
  EXPECT_TRUE(cells[0].has_formula);
  EXPECT_EQ((*events)[*cells[0].value_event].bytes, "a &amp; ");
  EXPECT_EQ((*events)[cells[0].cell_event].qualified_name(), "x:c");
  EXPECT_EQ(cells[1].reference, "B1");
  EXPECT_EQ(cells[1].style, 0u);
  EXPECT_EQ((*events)[cells[1].cell_event].kind, XmlEventKind::empty_tag);
  EXPECT_FALSE(cells[2].value_event);
}

TEST(Workbook, DisplayedTextOfOneCell) {
  const OfficeDocument document = read_package(
      {{"xl/workbook.xml", "<workbook/>"},
       {"xl/styles.xml", "<styleSheet><cellXfs><xf/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
       {"xl/sharedStrings.xml",
        "<sst><si><t>zéro</t></si><si><t>un</t></si><si><t>deux</t></si><si><t>trois</t></si></"
        "sst>"},
       {"xl/worksheets/sheet1.xml",
        worksheet("<row r=\"7\"><c r=\"A7\" t=\"s\"><v> 3 </v></c><c r=\"B7\" t=\"s\"><v>-1</v></c>"
                  "<c r=\"C7\" t=\"inlineStr\"><is><t>en ligne</t></is></c>"
                  "<c r=\"D7\" t=\"b\"><v>1</v></c><c r=\"E7\" t=\"b\"><v>true</v></c>"
                  "<c r=\"F7\" t=\"e\"><v>#N/A</v></c><c r=\"G7\" s=\"1\"><v>45000</v></c>"
                  "<c r=\"H7\"><v>12.5</v></c><c r=\"I7\" t=\"str\"><v> </v></c>"
                  "<c r=\"J7\" t=\"s\"><v>9</v></c>"
                  "<c r=\"K7\" t=\"str\"><v>léa.martin@exemple.fr</v></c>"
                  "<c r=\"L7\" t=\"str\"><f>K7</f><v>formule</v></c></row>")}},
      document::DocumentKind::excel);
  const OfficePackage& p = *document.package();
  auto text = [&p](std::uint64_t part, std::string_view reference) {
    return sheet_cell_text(p.entries, p.parts, p.paragraphs, part, reference);
  };
  struct Case {
    const char* reference;
    std::optional<std::string> text;
    std::optional<std::uint64_t> block;
  };
  const Case cases[] = {
      {"A7", "trois", 3},
      {"b7", {}, {}},
      {"B7", {}, {}},
      {"C7", "en ligne", 4},
      {"D7", "VRAI", {}},
      {"E7", "FAUX", {}},
      {"F7", "#N/A", {}},
      {"G7", "15/03/2023", {}},
      {"H7", "12,5", {}},
      {"I7", {}, {}},
      {"J7", {}, {}},
      {"Z9", {}, {}},
      // Outside the sheet list, a "str" cell shows its value.
      {"K7", "léa.martin@exemple.fr", {}},
      {"L7", "formule", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    const auto shown = text(1, c.reference);
    ASSERT_EQ(shown.has_value(), c.text.has_value());
    if (shown) {
      EXPECT_EQ(shown->text, *c.text);
      EXPECT_EQ(shown->block, c.block);
    }
  }
  EXPECT_FALSE(text(2, "A7"));  // no such part
  EXPECT_FALSE(text(UINT64_MAX, "A7"));
}

}  // namespace
}  // namespace zephane::office
