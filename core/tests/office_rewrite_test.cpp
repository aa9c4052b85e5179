/*
 * Runs small XML strings through rewrite_xml_part and compares the complete output string, so the
 * bytes that must stay are checked as strictly as the ones that change. part_of parses a string
 * into events, then text_event and tag_event look up the event indices that key new_texts and
 * inline_cells; a part therefore has to exist before its instructions can be filled in. The part
 * name counts as much as the markup, since the same element is rewritten in one kind of part and
 * left alone in another. The last test calls the sheet renaming helpers without a part.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "office/writing/xml_part_rewrite.h"

namespace zephane::office {
namespace {

XmlPart part_of(std::string name, std::string xml) {
  XmlPart part{.name = std::move(name),
               .source = std::make_shared<const std::string>(std::move(xml)),
               .events = {}};
  // Reads the events from the string the part owns: `xml` has been moved from by now.
  auto events = read_xml_events(*part.source);
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value. After a parse error the part comes back without events and the test is already marked
  // as failed.
  EXPECT_TRUE(events) << events.error();
  if (events) part.events = std::move(*events);
  return part;
}

// The index of the first text event whose text, as written, is `raw`.
std::uint64_t text_event(const XmlPart& part, std::string_view raw) {
  // Entities are not decoded for the comparison, so a text written `a &amp; b` has to be looked up
  // in that form. With repeated texts the first one wins, which is why the samples give each
  // looked-up text a different value.
  for (std::uint64_t i = 0; i < part.events.size(); ++i) {
    if (part.events[i].kind == XmlEventKind::text && part.events[i].bytes == raw) return i;
  }
  // Records the failure but lets the test go on with index 0, so a mismatch reported after this
  // message may be only its consequence.
  ADD_FAILURE() << "no text " << raw;
  return 0;
}

// The index of the first start or empty-element tag that begins with `opening`.
std::uint64_t tag_event(const XmlPart& part, std::string_view opening) {
  for (std::uint64_t i = 0; i < part.events.size(); ++i) {
    // `opening` may run into the attributes: `<x:c r="B2"` picks one cell among several x:c tags.
    if (part.events[i].is_tag() && part.events[i].bytes.starts_with(opening)) return i;
  }
  ADD_FAILURE() << "no tag " << opening;
  return 0;
}

ReplacementPattern pattern_of(const std::vector<ReplacementPair>& pairs) {
  // If the build fails, the pattern is empty and the test that expected a replacement reports a
  // string mismatch, not the build error.
  return build_replacement_pattern(pairs).value_or(ReplacementPattern{});
}

// What a rewrite is asked to do. A default value asks for nothing, yet author data is still
// replaced, as AuthorDataGetsFixedValues shows with `{}`.
struct Instructions {
  NewTexts new_texts;
  InlineCells inline_cells;
  std::vector<SheetRename> renames;
  ReplacementPattern pattern;
  CellContents cells;
};

std::string rewrite(const XmlPart& part, const Instructions& in) {
  return rewrite_xml_part(part, in.new_texts, in.inline_cells, in.renames, in.pattern, in.cells);
}

TEST(XmlPartRewrite, NothingToChangeReplaysTheBytes) {
  // The sample gathers details that writing the XML out again from parsed values would lose: a
  // CRLF after the declaration, single-quoted attributes, an entity, a comment, and extra spaces
  // around an equals sign.
  const XmlPart chart =
      part_of("xl/charts/chart1.xml",
              "<?xml version=\"1.0\"?>\r\n<c:chartSpace xmlns:c='urn:c'><c:f>Feuil1!$A$1</c:f>"
              "<c:v>Dupont &amp; fils</c:v> <!-- x --><c:pt  idx = '0'/></c:chartSpace>");
  EXPECT_EQ(rewrite(chart, {}), *chart.source);
}

TEST(XmlPartRewrite, NewTextsAndPreservedSpace) {
  const XmlPart part =
      part_of("word/document.xml",
              "<w:p><w:r><w:t>Jean</w:t><w:t xml:space=\"default\">Dupont</w:t><w:t>né</w:t>"
              "<w:delText>x</w:delText><w:t>y</w:t></w:r></w:p>");
  Instructions in;
  // An added xml:space="preserve" depends on the new text: the leading space of " [P&1]" and the
  // trailing tab of "a\t" bring it, "<né>" and the empty text do not. Where the tag already has
  // xml:space, here "default", its value stays and no second attribute is added, which would make
  // the XML ill-formed.
  in.new_texts = {{text_event(part, "Jean"), " [P&1]"},
                  {text_event(part, "Dupont"), "\u00A0"},
                  {text_event(part, "né"), "<né>"},
                  {text_event(part, "x"), "a\t"},
                  {text_event(part, "y"), ""}};
  EXPECT_EQ(rewrite(part, in),
            "<w:p><w:r><w:t xml:space=\"preserve\"> [P&amp;1]</w:t>"
            "<w:t xml:space=\"default\">\u00A0</w:t><w:t>&lt;né&gt;</w:t>"
            "<w:delText xml:space=\"preserve\">a\t</w:delText><w:t></w:t></w:r></w:p>");
}

TEST(XmlPartRewrite, AuthorDataGetsFixedValues) {
  struct Case {
    const char* name;
    const char* xml;
    const char* expected;
  };
  // Both the part and the element decide: `name` changes on p:cmAuthor but not on a slide's
  // p:cNvPr, and displayName changes on a person but not on w:p. A rewritten tag comes out with
  // double quotes even if it had single ones. The XML comment inside an author splits its text
  // into two events, each replaced, hence "Auteur" twice, while an empty author element stays
  // empty.
  const Case cases[] = {
      {"word/document.xml",
       "<w:ins w:id=\"1\" w:author=\"Jean Dupont\" w:date=\"2024-05-02T10:00:00Z\"><w:r/></w:ins>",
       "<w:ins w:id=\"1\" w:author=\"Auteur\" w:date=\"2024-05-02T10:00:00Z\"><w:r/></w:ins>"},
      {"word/comments.xml", "<w:comment w:id='0' w:author='J &amp; D' w:initials='JD'/>",
       "<w:comment w:id=\"0\" w:author=\"Auteur\" w:initials=\"A\"/>"},
      {"ppt/commentAuthors.xml", "<p:cmAuthor id=\"1\" name=\"Jean Dupont\" initials=\"JD\"/>",
       "<p:cmAuthor id=\"1\" name=\"Auteur\" initials=\"A\"/>"},
      {"ppt/slides/slide1.xml", "<p:cNvPr id=\"1\" name=\"Jean Dupont\"/>",
       "<p:cNvPr id=\"1\" name=\"Jean Dupont\"/>"},
      {"ppt/authors.xml", "<p188:author id=\"{1}\" name=\"Jean Dupont\" userId=\"jd@x.fr\"/>",
       "<p188:author id=\"{1}\" name=\"Auteur\" userId=\"Auteur\"/>"},
      {"xl/persons/person.xml", "<person displayName=\"Jean Dupont\" id=\"{1}\"/>",
       "<person displayName=\"Auteur\" id=\"{1}\"/>"},
      {"word/document.xml", "<w:p w:displayName=\"Jean\"/>", "<w:p w:displayName=\"Jean\"/>"},
      {"xl/comments1.xml", "<authors><author>Jean <!--x-->Dupont</author><author/></authors>",
       "<authors><author>Auteur<!--x-->Auteur</author><author/></authors>"},
      {"xl/workbook.xml", "<x15ac:absPath url=\"C:\\Users\\jdupont\\\" xmlns:x15ac=\"urn:x\"/>",
       "<x15ac:absPath url=\"\" xmlns:x15ac=\"urn:x\"/>"},
  };
  for (const Case& c : cases) {
    // Adds the input XML to a failure message, since the cases share one assertion.
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(rewrite(part_of(c.name, c.xml), {}), c.expected);
  }
}

TEST(XmlPartRewrite, PivotCacheIsReplacedAndRefreshedOnlyWithAPattern) {
  const char* xml =
      "<pivotCacheDefinition r:id=\"rId1\" refreshOnLoad=\"0\" recordCount=\"2\">"
      "<sharedItems><s v=\"Dupont\"/><s v=\"Martin\"/></sharedItems></pivotCacheDefinition>";
  const XmlPart part = part_of("xl/pivotCache/pivotCacheDefinition1.xml", xml);
  // Without a pattern even refreshOnLoad="0" is left as it was.
  EXPECT_EQ(rewrite(part, {}), xml);
  Instructions in;
  in.pattern = pattern_of({{"Dupont", "[PERSONNE_1]"}});
  // The old refreshOnLoad is dropped and the new one goes to the end of the tag, so the attribute
  // is never there twice. "Martin" is not in the pattern and stays.
  EXPECT_EQ(rewrite(part, in),
            "<pivotCacheDefinition r:id=\"rId1\" recordCount=\"2\" refreshOnLoad=\"1\">"
            "<sharedItems><s v=\"[PERSONNE_1]\"/><s v=\"Martin\"/></sharedItems>"
            "</pivotCacheDefinition>");
}

TEST(XmlPartRewrite, NumberCellBecomesInlineString) {
  const XmlPart part =
      part_of("xl/worksheets/sheet1.xml",
              "<x:row><x:c r=\"B2\" s=\"1\" t=\"n\"><x:f>A1*2</x:f><x:v>612345678</x:v></x:c>"
              "<x:c r=\"C2\"><x:v>7</x:v></x:c></x:row>");
  Instructions in;
  // The cell needs both entries: inline_cells changes its type and turns x:v into x:is with x:t,
  // and new_texts gives the text. The formula is kept, the new elements take the cell's own x:
  // prefix, and C2, which is not listed, stays a number.
  in.inline_cells = {tag_event(part, "<x:c r=\"B2\"")};
  in.new_texts = {{text_event(part, "612345678"), "[TELEPHONE_1]"}};
  EXPECT_EQ(rewrite(part, in),
            "<x:row><x:c r=\"B2\" s=\"1\" t=\"inlineStr\"><x:f>A1*2</x:f><x:is>"
            "<x:t xml:space=\"preserve\">[TELEPHONE_1]</x:t></x:is></x:c>"
            "<x:c r=\"C2\"><x:v>7</x:v></x:c></x:row>");
}

TEST(XmlPartRewrite, WholeCellContents) {
  const XmlPart part = part_of(
      "xl/worksheets/sheet1.xml",
      "<row><c r=\"A1\" t=\"s\"><v>4</v></c><c r=\"B1\" "
      "t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
      "<c r=\"C1\" s=\"2\"/><c r=\"D1\" t=\"s\"><v>5</v></c><c r=\"E1\"><v>1</v></c></row>");
  Instructions in;
  // A1 loses t="s", otherwise 12 would be read as an index into the shared strings. B1 loses its
  // formula, unlike a cell listed only in inline_cells. C1 is an empty-element tag and has to be
  // opened to hold a text. E1 has no entry and is replayed.
  in.cells = {{"A1", {CellContent::Kind::number, "12"}},
              {"B1", {CellContent::Kind::text, "<██>"}},
              {"C1", {CellContent::Kind::text, "x"}},
              {"D1", {CellContent::Kind::text, "y"}}};
  // D1 is listed in both places, and its contents must still be written once, from `cells`.
  in.inline_cells = {tag_event(part, "<c r=\"D1\"")};
  EXPECT_EQ(rewrite(part, in),
            "<row><c r=\"A1\"><v>12</v></c>"
            "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">&lt;██&gt;</t></is></c>"
            "<c r=\"C1\" s=\"2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">x</t></is></c>"
            "<c r=\"D1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">y</t></is></c>"
            "<c r=\"E1\"><v>1</v></c></row>");
}

TEST(XmlPartRewrite, SheetRenamesInAttributesAndFormulas) {
  const XmlPart workbook = part_of(
      "xl/workbook.xml",
      "<sheets><sheet name=\"Clients\" sheetId=\"1\"/><sheet name=\"Clients 2024\" sheetId=\"2\"/>"
      "</sheets><definedNames><definedName name=\"_xlnm.Print_Area\">Clients!$A$1</definedName>"
      "<definedName name=\"b\">'Clients 2024'!$A$1+MesClients!A1+x.Clients!A1+Clients 2024!A1"
      "</definedName></definedNames><hyperlink location=\"'Clients'!A1\"/>"
      "<f>SUM(Clients!B2:B9)&amp;\"O'Brien\"</f>");
  Instructions in;
  // "Clients" is also the start or end of other names, so MesClients!, x.Clients! and the unquoted
  // Clients 2024! must not match. New names with a space or a quote are put between apostrophes in
  // formulas. Quotes and apostrophes are escaped in attributes but not in element text, and the
  // apostrophe in the string "O'Brien" does not open a sheet name.
  in.renames = {{"Clients", "Onglet 1"}, {"Clients 2024", "A&B \"2\""}};
  EXPECT_EQ(rewrite(workbook, in),
            "<sheets><sheet name=\"Onglet 1\" sheetId=\"1\"/>"
            "<sheet name=\"A&amp;B &quot;2&quot;\" sheetId=\"2\"/>"
            "</sheets><definedNames><definedName name=\"_xlnm.Print_Area\">'Onglet 1'!$A$1"
            "</definedName><definedName name=\"b\">'A&amp;B \"2\"'!$A$1+MesClients!A1+"
            "x.Clients!A1+Clients 2024!A1</definedName></definedNames>"
            "<hyperlink location=\"&apos;Onglet 1&apos;!A1\"/><f>SUM('Onglet "
            "1'!B2:B9)&amp;\"O'Brien\"</f>");
}

TEST(XmlPartRewrite, PatternOnFormulaConstantsCachesAndFilters) {
  Instructions in;
  in.pattern = pattern_of({{"Dupont", "[PERSONNE_1]"}});
  struct Case {
    const char* name;
    const char* xml;
    const char* expected;
  };
  // Matching ignores case and takes whole words: "DUPONT" is replaced, "Dupontel" and "M2Dupont"
  // are not. In a formula the doubled quotes around a name survive, and a string that is never
  // closed is left alone. A `v` is replaced in charts and external links but not in a worksheet,
  // and a filter changes in `val` but not in `x`.
  const Case cases[] = {
      {"xl/worksheets/sheet1.xml",
       "<f>IF(A1=\"Dupont\",\"DUPONT\"&amp;\"Dupontel\",\"M2Dupont\"&amp;\"dit "
       "\"\"Dupont\"\"\")</f>",
       "<f>IF(A1=\"[PERSONNE_1]\",\"[PERSONNE_1]\"&amp;\"Dupontel\",\"M2Dupont\"&amp;\"dit \"\""
       "[PERSONNE_1]\"\"\")</f>"},
      {"xl/worksheets/sheet1.xml", "<f>\"Dupont</f>", "<f>\"Dupont</f>"},
      {"xl/worksheets/sheet1.xml", "<v>Dupont</v>", "<v>Dupont</v>"},
      {"xl/charts/chart1.xml", "<c:v>Dupont</c:v><c:tx>Dupont</c:tx>",
       "<c:v>[PERSONNE_1]</c:v><c:tx>Dupont</c:tx>"},
      {"xl/externalLinks/externalLink1.xml", "<v>M. Dupont</v>", "<v>M. [PERSONNE_1]</v>"},
      {"word/charts/chart1.xml", "<c:v>Dupont</c:v>", "<c:v>[PERSONNE_1]</c:v>"},
      {"xl/worksheets/sheet1.xml",
       "<filters><filter val=\"dupont\" x=\"Dupont\"/><customFilter val=\"Dupontel\"/></filters>",
       "<filters><filter val=\"[PERSONNE_1]\" x=\"Dupont\"/><customFilter val=\"Dupontel\"/>"
       "</filters>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(rewrite(part_of(c.name, c.xml), in), c.expected);
  }
}

TEST(XmlPartRewrite, HelpersOnTheirOwn) {
  const std::vector<SheetRename> renames = {{"Clients", "Onglet 1"}, {"O'Neil", "B"}};
  // Inside apostrophes a name doubles its own, so 'O''Neil' matches O'Neil, while the unquoted
  // O'Neil!D4 does not. The new name stays quoted even where, like B, it has no need of it.
  EXPECT_EQ(rename_sheet_references("Clients!A1+'Clients'!B2+'O''Neil'!C3+O'Neil!D4", renames),
            "'Onglet 1'!A1+'Onglet 1'!B2+'B'!C3+O'Neil!D4");
  EXPECT_EQ(sheet_attribute_value(renames, "sheet", "name", "Clients"), "Onglet 1");
  EXPECT_EQ(sheet_attribute_value(renames, "definedName", "localSheetId", "0"), std::nullopt);
  EXPECT_EQ(sheet_attribute_value(renames, "worksheetSource", "ref", "A1:B2"), std::nullopt);
  EXPECT_EQ(sheet_attribute_value(renames, "worksheetSource", "sheet", "Clients"), "Onglet 1");
  // The location attribute is found in spite of its prefix, and its value is treated as a
  // reference, not as a bare sheet name.
  EXPECT_EQ(sheet_attribute_value(renames, "pivotArea", "r:location", "Clients!A1"),
            "'Onglet 1'!A1");
  EXPECT_EQ(sheet_attribute_value({}, "sheet", "name", "Clients"), std::nullopt);
  // A sheet without a name never matches every "!" of a formula.
  EXPECT_EQ(rename_sheet_references("A!B1+C!D2", std::vector<SheetRename>{{"", "Onglet 1"}}),
            "A!B1+C!D2");
}

}  // namespace
}  // namespace zephane::office
