/*
 * Builds three in-memory Office packages as lists of named zip members and pairs each with the
 * outcome expected of a writer. The helpers in the xml namespace produce the parts that the
 * formats share, such as relationships, content types and document properties, and each fixture
 * function adds the parts of its own format. The parts refer to one another by relationship ids,
 * indexes and member paths, so a change in one string often needs a matching change in another.
 * value_treatments reads a member list back as a document and turns the listed values into
 * redactions, and office_fixtures hands out all three packages together.
 */
#pragma once

// Small but complete Word, Excel and PowerPoint packages holding personal data in every
// place a writer must reach, with the values an analysis would treat in them.

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "office/reading/zip_archive.h"
#include "office_test_support.h"
#include "zephane/document/document_kind.h"
#include "zephane/document/redaction.h"
#include "zephane/office/text_blocks.h"
#include "zephane/text/unicode.h"

namespace zephane::office::testing {

// The position in the list matters as well as the content: value_treatments takes the first entry
// that matches at a place, so a longer value has to stand before a shorter one that begins the
// same way.
struct TreatedValue {
  std::string text;   // as the blocks show it
  std::string label;  // its pseudonym
};

// Names a cell to be treated as a whole, without regard to its text. The number before the
// exclamation mark counts sheets from zero, so "0!A3" is A3 of the first sheet.
struct WholeCell {
  std::string cell;  // "0!A3"
  std::string label;
};

// Input and expectations travel together: members is the package to write, values and cells say
// what to treat, and leaks and changed say what must hold for the result.
struct OfficeFixture {
  std::string extension;
  document::DocumentKind kind;
  // Paths are relative to the package root and have no leading slash, the same spelling that
  // changed uses.
  std::vector<ZipEntry> members;
  std::vector<TreatedValue> values;  // treated wherever a block shows them
  std::vector<WholeCell> cells;
  // Entries are written in lower case. A short fragment covers many spellings: "dupont" also
  // catches the login jdupont, the mail address and the template path.
  std::vector<std::string> leaks;  // must occur in no member, in any case
  // This checks both directions: a part with personal data has to be listed here, and a part
  // without any must come through untouched.
  std::set<std::string> changed;   // every other member keeps its bytes
};

namespace xml {

inline constexpr const char* declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// These constants carry the same names as the prefixes they are bound to. The fixture functions
// import the whole namespace, so a local variable with one of these names would hide the URI.
inline constexpr const char* w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* r =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* s = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* a = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* p = "http://schemas.openxmlformats.org/presentationml/2006/main";

// Returns one namespace declaration with a leading space, so that it can follow an element name
// directly. ns("w", w) gives xmlns:w="...", while an empty prefix drops the colon and declares the
// default namespace.
inline std::string ns(const char* prefix, const char* uri) {
  return std::string(" xmlns") + (*prefix ? ":" : "") + prefix + "=\"" + uri + "\"";
}

// One link from a part to a target. The id has to be unique within its list, because the XML of
// the owning part refers to the link by that id alone.
struct Relationship {
  std::string id;
  std::string type;  // after ".../relationships/", or a whole URI
  // An internal target is resolved against the folder of the part that owns the list, so a
  // worksheet reaches its comments through "../comments1.xml".
  std::string target;
  // Marks a target outside the package, such as a mail address or a template on disk. Those are
  // the links here that carry personal data themselves.
  bool external = false;
};

// Writes a whole .rels member in the order given. Ids and targets are inserted without escaping,
// so callers must pass text that is already valid inside an XML attribute.
inline std::string relationships(const std::vector<Relationship>& list) {
  std::string out = std::string(declaration) +
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                    "relationships\">";
  for (const Relationship& rel : list) {
    // Three spellings of the type are accepted. A text beginning with "http" is kept as it is,
    // "metadata/thumbnail" goes under the package relationships URI, and a plain word such as
    // "header" is appended to the office relationships URI after a slash.
    const std::string type =
        rel.type.starts_with("http")
            ? rel.type
            : (rel.type.starts_with("metadata/")
                   ? "http://schemas.openxmlformats.org/package/2006/relationships/" + rel.type
                   : std::string(r) + "/" + rel.type);
    // TargetMode is written for external links only, since a relationship without it counts as
    // internal.
    out += "<Relationship Id=\"" + rel.id + "\" Type=\"" + type + "\" Target=\"" + rel.target +
           "\"" + (rel.external ? " TargetMode=\"External\"" : "") + "/>";
  }
  return out + "</Relationships>";
}

// Relationship parts and plain XML are covered by the two defaults, and each pair in overrides
// gives one part its specific type. extra_defaults is raw XML placed next to the defaults; the
// Word and PowerPoint fixtures use it to declare the image type of their thumbnail.
inline std::string content_types(const std::vector<std::pair<std::string, std::string>>& overrides,
                                 const std::string& extra_defaults = "") {
  std::string out = std::string(declaration) +
                    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
                    extra_defaults;
  for (const auto& [part, type] : overrides) {
    // Part names in this member start with a slash, unlike the zip member names, so the slash is
    // added here and callers pass the same path they use for the member.
    out += "<Override PartName=\"/" + part + "\" ContentType=\"" + type + "\"/>";
  }
  return out + "</Types>";
}

// Puts the common prefix and suffix around the middle of a type: "theme" becomes
// application/vnd.openxmlformats-officedocument.theme+xml. Types from another family, such as core
// properties or the PowerPoint authors part, can't be built this way and are spelled out by their
// callers.
inline std::string office_type(const std::string& rest) {
  return "application/vnd.openxmlformats-officedocument." + rest + "+xml";
}

// The person appears here in three forms: within a title, as the full name of the creator, and as
// the login jdupont. Only the first two contain the treated value "Jean Dupont" as it is written,
// while the leak entry "dupont" covers the login too.
inline std::string core_properties() {
  return std::string(declaration) +
         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
         "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>Dossier Jean "
         "Dupont</dc:title><dc:creator>Jean Dupont</dc:creator><cp:lastModifiedBy>jdupont"
         "</cp:lastModifiedBy><dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-05-02T10:00:00Z"
         "</dcterms:created></cp:coreProperties>";
}

// The titles repeat names found elsewhere in the package, such as sheet names, and are inserted
// unescaped. The manager's name is broken by a newline, so a search for "Jean Dupont" with a plain
// space doesn't find it, yet it still has to go.
inline std::string app_properties(const std::vector<std::string>& titles) {
  std::string out = std::string(declaration) +
                    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "extended-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/"
                    "officeDocument/2006/docPropsVTypes\"><Application>Zephane Essais</Application>"
                    "<Company>Cabinet Dupont</Company><Manager>Jean\nDupont</Manager>"
                    "<HyperlinkBase>file:///C:/Users/jdupont/</HyperlinkBase>"
                    "<TitlesOfParts><vt:vector size=\"" +
                    std::to_string(titles.size()) + "\" baseType=\"lpstr\">";
  for (const std::string& title : titles) out += "<vt:lpstr>" + title + "</vt:lpstr>";
  return out + "</vt:vector></TitlesOfParts></Properties>";
}

// Holds one text property with the name and one numeric property without personal data, so that
// both value types are present.
inline std::string custom_properties() {
  return std::string(declaration) +
         "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "custom-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "docPropsVTypes\"><property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" "
         "name=\"Client\"><vt:lpwstr>Jean Dupont</vt:lpwstr></property><property "
         "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"Dossier\">"
         "<vt:i4>117</vt:i4></property></Properties>";
}

// The paths here must stay the same as the targets in package_relationships, because each fixture
// declares the three property parts through one function and links them through the other.
inline std::vector<std::pair<std::string, std::string>> property_types() {
  return {{"docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"},
          {"docProps/app.xml", office_type("extended-properties")},
          {"docProps/custom.xml", office_type("custom-properties")}};
}

// Builds the links of the package root, with main as the path of the document part. Ids rId1 to
// rId4 are taken here, which is why callers that add a thumbnail continue with rId5.
inline std::vector<Relationship> package_relationships(const std::string& main) {
  return {{"rId1", "officeDocument", main, false},
          {"rId2", "metadata/core-properties", "docProps/core.xml", false},
          {"rId3", "extended-properties", "docProps/app.xml", false},
          {"rId4", "custom-properties", "docProps/custom.xml", false}};
}

}  // namespace xml

// Spreads one person over body text, split runs, tracked changes, a text box, header, footer,
// footnote, comment, link targets, properties and a thumbnail. The style part, the settings part,
// the content types and the root relationships hold no personal data and serve as the members that
// must keep their bytes.
inline OfficeFixture word_fixture() {
  using namespace xml;
  const std::string wns = ns("w", w) + ns("r", r);
  // The first paragraph splits the name as "Jean Du" and "pont", so neither run contains "Dupont"
  // and a search run by run would miss it. The ids must agree with other parts: comment 0 and
  // footnote 1 exist in their own members, and rId2, rId3 and rId9 are defined in the
  // relationships of this document.
  const std::string document =
      std::string(declaration) + "<w:document" + wns + ns("v", "urn:schemas-microsoft-com:vml") +
      "><w:body>"
      // A name split over two runs, with a comment on it.
      "<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">"
      "Le client Jean Du</w:t></w:r><w:r><w:t>pont</w:t></w:r><w:commentRangeEnd w:id=\"0\"/>"
      "<w:r><w:commentReference w:id=\"0\"/></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
      "</w:p>"
      // Tracked insertion and deletion.
      "<w:p><w:ins w:id=\"1\" w:author=\"Jean Dupont\" w:date=\"2024-05-02T10:00:00Z\"><w:r>"
      "<w:t xml:space=\"preserve\">Ajout pour Jean Dupont </w:t></w:r></w:ins>"
      "<w:del w:id=\"2\" w:author=\"jdupont\" w:date=\"2024-05-02T10:00:00Z\"><w:r>"
      "<w:delText>Dupont supprimé</w:delText></w:r></w:del></w:p>"
      // A hyperlink to the person's address.
      "<w:p><w:r><w:t xml:space=\"preserve\">Écrire à </w:t></w:r><w:hyperlink r:id=\"rId9\">"
      "<w:r><w:t>jean.dupont@exemple.fr</w:t></w:r></w:hyperlink></w:p>"
      // A text box inside a paragraph.
      "<w:p><w:r><w:t xml:space=\"preserve\">Voir l'encadré : </w:t></w:r><w:r><w:pict>"
      "<v:shape id=\"encadre\" style=\"width:200pt;height:40pt\"><v:textbox><w:txbxContent>"
      "<w:p><w:r><w:t>Note sur Jean Dupont</w:t></w:r></w:p></w:txbxContent></v:textbox>"
      "</v:shape></w:pict></w:r></w:p>"
      "<w:p><w:r><w:t>Rien à signaler.</w:t></w:r></w:p>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/>"
      "<w:footerReference w:type=\"default\" r:id=\"rId3\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
      "</w:sectPr></w:body></w:document>";
  // Ids -1 and 0 belong to the two separator notes, which have no text. The real note therefore
  // has id 1, the number that the body refers to.
  const std::string footnotes =
      std::string(declaration) + "<w:footnotes" + wns +
      "><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p>"
      "</w:footnote><w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r>"
      "<w:continuationSeparator/></w:r></w:p></w:footnote><w:footnote w:id=\"1\"><w:p><w:r>"
      "<w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> Voir Jean Dupont.</w:t></w:r>"
      "</w:p></w:footnote></w:footnotes>";
  // The name stands in the attributes as well as in the text, and the initials JD identify the
  // person too. The text has the surname alone, so it is matched by the shorter value "Dupont".
  const std::string comments =
      std::string(declaration) + "<w:comments" + wns +
      "><w:comment w:id=\"0\" w:author=\"Jean Dupont\" w:date=\"2024-05-02T10:00:00Z\" "
      "w:initials=\"JD\"><w:p><w:r><w:t>Vérifier avec Dupont</w:t></w:r></w:p></w:comment>"
      "</w:comments>";
  const std::string styles = std::string(declaration) + "<w:styles" + wns +
                             "><w:style w:type=\"paragraph\" w:default=\"1\" "
                             "w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
                             "</w:style></w:styles>";
  // The template is named here by relationship id only. Its path, which contains the login and the
  // surname, lies in word/_rels/settings.xml.rels, so that member is expected to change while this
  // one is not.
  const std::string settings = std::string(declaration) + "<w:settings" + wns +
                               "><w:attachedTemplate r:id=\"rId1\"/></w:settings>";
  // Lists the XML parts that need a type of their own. The relationship members and the thumbnail
  // have none here because the defaults by extension cover them.
  std::vector<std::pair<std::string, std::string>> types = {
      {"word/document.xml", office_type("wordprocessingml.document.main")},
      {"word/header1.xml", office_type("wordprocessingml.header")},
      {"word/footer1.xml", office_type("wordprocessingml.footer")},
      {"word/footnotes.xml", office_type("wordprocessingml.footnotes")},
      {"word/comments.xml", office_type("wordprocessingml.comments")},
      {"word/styles.xml", office_type("wordprocessingml.styles")},
      {"word/settings.xml", office_type("wordprocessingml.settings")}};
  // The loop keeps the returned vector alive until it ends, so binding references to its elements
  // is valid.
  for (auto& type : property_types()) types.push_back(type);
  auto root = package_relationships("word/document.xml");
  // The thumbnail is linked from the package root, not from the document part, and takes the first
  // id that package_relationships leaves free.
  root.push_back({"rId5", "metadata/thumbnail", "docProps/thumbnail.jpeg", false});

  // The mail address and the full name come before the bare surname, so "Jean Dupont" is treated
  // as one value instead of leaving "Jean" behind. The thumbnail is a few marker bytes around
  // readable text, enough for a leak search to find the name if the member were copied over. The
  // literal holds no zero byte, which would end the string early.
  OfficeFixture fixture{
      .extension = "docx",
      .kind = document::DocumentKind::word,
      .members =
          {{"[Content_Types].xml",
            content_types(types, "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>")},
           {"_rels/.rels", relationships(root)},
           {"word/document.xml", document},
           {"word/_rels/document.xml.rels",
            relationships({{"rId1", "styles", "styles.xml", false},
                           {"rId2", "header", "header1.xml", false},
                           {"rId3", "footer", "footer1.xml", false},
                           {"rId4", "footnotes", "footnotes.xml", false},
                           {"rId5", "comments", "comments.xml", false},
                           {"rId6", "settings", "settings.xml", false},
                           {"rId9", "hyperlink", "mailto:jean.dupont@exemple.fr", true}})},
           {"word/header1.xml", std::string(declaration) + "<w:hdr" + wns +
                                    "><w:p><w:r><w:t>Dossier Dupont</w:t></w:r></w:p></w:hdr>"},
           {"word/footer1.xml",
            std::string(declaration) + "<w:ftr" + wns +
                "><w:p><w:r><w:t xml:space=\"preserve\">Page de Jean Dupont </w:t></w:r></w:p>"
                "</w:ftr>"},
           {"word/footnotes.xml", footnotes},
           {"word/comments.xml", comments},
           {"word/styles.xml", styles},
           {"word/settings.xml", settings},
           {"word/_rels/settings.xml.rels",
            relationships({{"rId1", "attachedTemplate",
                            "file:///C:/Users/jdupont/Modeles/Lettre%20Dupont.dotx", true}})},
           {"docProps/core.xml", core_properties()},
           {"docProps/app.xml", app_properties({"Dossier Jean Dupont"})},
           {"docProps/custom.xml", custom_properties()},
           {"docProps/thumbnail.jpeg", "\xFF\xD8\xFF\xE0 vignette de Jean Dupont \xFF\xD9"}},
      .values = {{"jean.dupont@exemple.fr", "[EMAIL_1]"},
                 {"Jean Dupont", "[PERSONNE_1]"},
                 {"Dupont", "[PERSONNE_1]"}},
      .cells = {},
      .leaks = {"dupont"},
      .changed = {"word/document.xml", "word/header1.xml", "word/footer1.xml", "word/footnotes.xml",
                  "word/comments.xml", "word/_rels/document.xml.rels",
                  "word/_rels/settings.xml.rels", "docProps/core.xml", "docProps/app.xml",
                  "docProps/custom.xml", "docProps/thumbnail.jpeg"},
  };
  return fixture;
}

// Adds cases that exist only in workbooks: a number as personal data, text shared between cells,
// formulas with cached results, a sheet named after the person, and copies of cell values in a
// filter, a chart and a pivot cache. The second sheet and the styles are among the members that
// must stay as they are.
inline OfficeFixture workbook_fixture() {
  using namespace xml;
  const std::string sns = ns("", s) + ns("r", r);
  // Cells refer to these entries by position, counted from zero: 0 is Nom, 2 is Jean Dupont, 3 is
  // Marie Curie and 4 is Montant. Inserting an entry shifts the numbers used in sheet1. Entry 3 is
  // split into two formatted runs, so its full text exists only once the runs are joined.
  const std::string shared_strings =
      std::string(declaration) + "<sst" + ns("", s) +
      " count=\"5\" uniqueCount=\"5\"><si><t>Nom</t></si><si><t>Téléphone</t></si>"
      "<si><t>Jean Dupont</t></si><si><r><rPr><b/></rPr><t>Marie</t></r><r><t "
      "xml:space=\"preserve\">"
      " Curie</t></r></si><si><t>Montant</t></si></sst>";
  // B2 stores the phone number as a numeric cell, so the treatment has to replace a number by a
  // text label. E2 caches the name as the result of its formula, and F2 has it both as a quoted
  // text and as a sheet name. The filter keeps a further copy of A2. B3 holds a second number that
  // is not among the treated values.
  const std::string sheet1 =
      std::string(declaration) + "<worksheet" + sns +
      "><sheetData>"
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><t>Note</t></is></c><c r=\"D1\" t=\"s\"><v>4</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>612345678</v></c>"
      "<c r=\"C2\" t=\"inlineStr\"><is><t>Appeler Jean Dupont</t></is></c>"
      "<c r=\"D2\"><v>1500</v></c>"
      "<c r=\"E2\" t=\"str\"><f>\"Client \"&amp;A2</f><v>Client Jean Dupont</v></c>"
      "<c r=\"F2\"><f>IF(A2=\"Jean Dupont\",Dupont!A1,0)</f><v>5</v></c></row>"
      "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>3</v></c><c r=\"B3\"><v>698765432</v></c></row>"
      "</sheetData><autoFilter ref=\"A1:B3\"><filterColumn colId=\"0\"><filters>"
      "<filter val=\"Jean Dupont\"/></filters></filterColumn></autoFilter></worksheet>";
  // Its only value is the 5 that F2 of the first sheet shows as its cached result. The sheet's
  // name is stored in the workbook part, so this member stays unchanged even though the sheet is
  // called Dupont.
  const std::string sheet2 = std::string(declaration) + "<worksheet" + sns +
                             "><sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c></row>"
                             "</sheetData></worksheet>";
  // The hidden sheet's name is also used by the defined name Reference and by the formula in F2,
  // so a new name for the sheet has to reach those places too or the references break. The saved
  // folder path contains the login, in an extension element that plays no part in the cell data.
  const std::string workbook =
      std::string(declaration) + "<workbook" + sns +
      " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "mc:Ignorable=\"x15ac\" xmlns:x15ac=\"http://schemas.microsoft.com/office/spreadsheetml/"
      "2010/11/ac\"><mc:AlternateContent><mc:Choice Requires=\"x15\"><x15ac:absPath "
      "url=\"C:\\Users\\jdupont\\Documents\\\"/></mc:Choice></mc:AlternateContent>"
      "<sheets><sheet name=\"Clients\" sheetId=\"1\" r:id=\"rId1\"/>"
      "<sheet name=\"Dupont\" sheetId=\"2\" state=\"hidden\" r:id=\"rId2\"/></sheets>"
      "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">"
      "Clients!$A$1:$F$3</definedName><definedName name=\"Reference\">Dupont!$A$1</definedName>"
      "</definedNames></workbook>";
  // The cells carry no style index and so use format 0, the single entry defined in cellXfs.
  const std::string styles =
      std::string(declaration) + "<styleSheet" + ns("", s) +
      "><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
      "</cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
      "borderId=\"0\" xfId=\"0\"/></cellXfs></styleSheet>";
  // The comment points to its author by position, so the name is found once in the author list and
  // once more in the comment text, each of which needs treatment.
  const std::string comments =
      std::string(declaration) + "<comments" + ns("", s) +
      "><authors><author>Jean Dupont</author></authors><commentList><comment ref=\"A2\" "
      "authorId=\"0\"><text><r><t>Client Jean Dupont fidèle</t></r></text></comment>"
      "</commentList></comments>";
  // The chart keeps its own copy of the text in Clients!A2, which would survive if only the cell
  // were treated. No relationship in this package leads to the chart or to the pivot cache, so a
  // writer that merely follows links would not come across them.
  const std::string chart =
      std::string(declaration) +
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/"
      "drawingml/2006/chart\"><c:chart><c:plotArea><c:barChart><c:ser><c:tx><c:strRef>"
      "<c:f>Clients!$A$2</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Jean Dupont"
      "</c:v></c:pt></c:strCache></c:strRef></c:tx></c:ser></c:barChart></c:plotArea></c:chart>"
      "</c:chartSpace>";
  // The cache lists the distinct values of the column, so both people appear here. Marie Curie has
  // to disappear from this part although the fixture names her only through cell A3.
  const std::string pivot =
      std::string(declaration) + "<pivotCacheDefinition" + sns +
      " refreshOnLoad=\"0\" recordCount=\"2\"><cacheSource type=\"worksheet\"><worksheetSource "
      "ref=\"A1:B3\" sheet=\"Clients\"/></cacheSource><cacheFields count=\"1\"><cacheField "
      "name=\"Nom\" numFmtId=\"0\"><sharedItems><s v=\"Jean Dupont\"/><s v=\"Marie Curie\"/>"
      "</sharedItems></cacheField></cacheFields></pivotCacheDefinition>";
  std::vector<std::pair<std::string, std::string>> types = {
      {"xl/workbook.xml", office_type("spreadsheetml.sheet.main")},
      {"xl/worksheets/sheet1.xml", office_type("spreadsheetml.worksheet")},
      {"xl/worksheets/sheet2.xml", office_type("spreadsheetml.worksheet")},
      {"xl/sharedStrings.xml", office_type("spreadsheetml.sharedStrings")},
      {"xl/styles.xml", office_type("spreadsheetml.styles")},
      {"xl/comments1.xml", office_type("spreadsheetml.comments")},
      {"xl/charts/chart1.xml", office_type("drawingml.chart")},
      {"xl/pivotCache/pivotCacheDefinition1.xml",
       office_type("spreadsheetml.pivotCacheDefinition")}};
  for (auto& type : property_types()) types.push_back(type);

  // Marie Curie is absent from values, so value_treatments produces nothing for her; the entry for
  // 0!A3 treats her cell instead, and the leaks "marie" and "curie" check the result in all
  // members. The titles given to app_properties repeat both sheet names and the print area, so the
  // surname stands there as well.
  OfficeFixture fixture{
      .extension = "xlsx",
      .kind = document::DocumentKind::excel,
      .members = {{"[Content_Types].xml", content_types(types)},
                  {"_rels/.rels", relationships(package_relationships("xl/workbook.xml"))},
                  {"xl/workbook.xml", workbook},
                  {"xl/_rels/workbook.xml.rels",
                   relationships({{"rId1", "worksheet", "worksheets/sheet1.xml", false},
                                  {"rId2", "worksheet", "worksheets/sheet2.xml", false},
                                  {"rId3", "sharedStrings", "sharedStrings.xml", false},
                                  {"rId4", "styles", "styles.xml", false}})},
                  {"xl/sharedStrings.xml", shared_strings},
                  {"xl/worksheets/sheet1.xml", sheet1},
                  {"xl/worksheets/_rels/sheet1.xml.rels",
                   relationships({{"rId1", "comments", "../comments1.xml", false}})},
                  {"xl/worksheets/sheet2.xml", sheet2},
                  {"xl/styles.xml", styles},
                  {"xl/comments1.xml", comments},
                  {"xl/charts/chart1.xml", chart},
                  {"xl/pivotCache/pivotCacheDefinition1.xml", pivot},
                  {"docProps/core.xml", core_properties()},
                  {"docProps/app.xml", app_properties({"Clients", "Dupont", "Clients!Print_Area"})},
                  {"docProps/custom.xml", custom_properties()}},
      .values = {{"Jean Dupont", "[PERSONNE_1]"},
                 {"Dupont", "[PERSONNE_1]"},
                 {"612345678", "[TELEPHONE_1]"}},
      .cells = {{"0!A3", "[PERSONNE_2]"}},
      .leaks = {"dupont", "612345678", "marie", "curie"},
      .changed = {"xl/workbook.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",
                  "xl/comments1.xml", "xl/charts/chart1.xml",
                  "xl/pivotCache/pivotCacheDefinition1.xml", "docProps/core.xml",
                  "docProps/app.xml", "docProps/custom.xml"},
  };
  return fixture;
}

// Covers text in slides and speaker notes, two generations of comment author lists, the properties
// and a thumbnail. The master, layout, notes master and theme hold no personal data, but they are
// linked in so that the slide has the parts it depends on.
inline OfficeFixture presentation_fixture() {
  using namespace xml;
  const std::string pns = ns("a", a) + ns("r", r) + ns("p", p);
  // Leaves the shape tree open on purpose: each user appends its shapes, if it has some, and then
  // closes p:spTree itself. Shape id 1 is taken by the tree's own group.
  const std::string empty_tree =
      "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
      "<p:grpSpPr/>";
  // Shared by the slide master and the notes master. The slide, the notes page and the layout
  // refer back to their master's map instead of repeating it.
  const std::string color_map =
      "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
      "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
      "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>";
  // Wraps ready-made paragraphs in a text box with a fixed position and size. The id becomes both
  // the shape id and part of its name, so it must be unique on the slide and can't be 1, which
  // empty_tree already uses.
  auto text_box = [](const std::string& id, const std::string& text) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + id + "\" name=\"Texte " + id +
           "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"457200\" "
           "y=\"457200\"/><a:ext cx=\"6000000\" cy=\"900000\"/></a:xfrm><a:prstGeom prst=\"rect\">"
           "<a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>" +
           text + "</p:txBody></p:sp>";
  };
  // The first box splits the name between a plain and a bold run, as "Dossier Jean " and "Dupont",
  // so it can only be found across runs. The second box puts a line break after the mail address,
  // which tests that text offsets stay right around an element that is not a run.
  const std::string slide =
      std::string(declaration) + "<p:sld" + pns + "><p:cSld>" + empty_tree +
      text_box("2",
               "<a:p><a:r><a:rPr lang=\"fr-FR\"/><a:t>Dossier Jean </a:t></a:r><a:r>"
               "<a:rPr lang=\"fr-FR\" b=\"1\"/><a:t>Dupont</a:t></a:r></a:p>") +
      text_box("3",
               "<a:p><a:r><a:rPr lang=\"fr-FR\"/><a:t>Contact : jean.dupont@exemple.fr"
               "</a:t></a:r><a:br/><a:r><a:t>Fin</a:t></a:r></a:p>") +
      "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
  // Speaker notes are a separate member linked from the slide, so treating the slide alone would
  // leave this name in the package.
  const std::string notes =
      std::string(declaration) + "<p:notes" + pns + "><p:cSld>" + empty_tree +
      text_box("2", "<a:p><a:r><a:t>Rappeler Jean Dupont avant l'audience.</a:t></a:r></a:p>") +
      "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:notes>";
  std::string scheme_colors;
  // The other two colours of the scheme, dk1 and lt1, are written directly in the theme because
  // they use system colours instead of a fixed value.
  for (const char* name : {"dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5",
                           "accent6", "hlink", "folHlink"}) {
    scheme_colors += std::string("<a:") + name + "><a:srgbClr val=\"4F81BD\"/></a:" + name + ">";
  }
  // Each style list of the theme's format scheme needs at least three entries, so one item is
  // repeated instead of inventing three different ones.
  auto three = [](const std::string& item) { return item + item + item; };
  const std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  const std::string font =
      "<a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>";
  // The parts are joined in the order colours, fonts, formats, and within the formats fills,
  // lines, effects, background fills. The schema fixes these sequences, so the pieces can't be
  // swapped freely.
  const std::string theme =
      std::string(declaration) + "<a:theme" + ns("a", a) +
      " name=\"Essai\"><a:themeElements><a:clrScheme name=\"Essai\"><a:dk1><a:sysClr "
      "val=\"windowText\" lastClr=\"000000\"/></a:dk1><a:lt1><a:sysClr val=\"window\" "
      "lastClr=\"FFFFFF\"/></a:lt1>" +
      scheme_colors + "</a:clrScheme><a:fontScheme name=\"Essai\"><a:majorFont>" + font +
      "</a:majorFont><a:minorFont>" + font +
      "</a:minorFont></a:fontScheme><a:fmtScheme "
      "name=\"Essai\"><a:fillStyleLst>" +
      three(fill) + "</a:fillStyleLst><a:lnStyleLst>" +
      three("<a:ln w=\"9525\">" + fill + "</a:ln>") + "</a:lnStyleLst><a:effectStyleLst>" +
      three("<a:effectStyle><a:effectLst/></a:effectStyle>") +
      "</a:effectStyleLst><a:bgFillStyleLst>" + three(fill) +
      "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
  // The rId1 used here is looked up in the master's own relationships, where it means the layout.
  // In the presentation part the same id means the master, because ids are local to the part that
  // owns them.
  const std::string master =
      std::string(declaration) + "<p:sldMaster" + pns + "><p:cSld>" + empty_tree +
      "</p:spTree></p:cSld>" + color_map +
      "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
      "</p:sldMaster>";
  const std::string layout = std::string(declaration) + "<p:sldLayout" + pns + "><p:cSld>" +
                             empty_tree +
                             "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/>"
                             "</p:clrMapOvr></p:sldLayout>";
  const std::string notes_master = std::string(declaration) + "<p:notesMaster" + pns + "><p:cSld>" +
                                   empty_tree + "</p:spTree></p:cSld>" + color_map +
                                   "</p:notesMaster>";
  // Master, notes master and slide are reached through rId1, rId4 and rId2 of the presentation's
  // relationships. A renumbering there has to be repeated in this string.
  const std::string presentation =
      std::string(declaration) + "<p:presentation" + pns +
      "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
      "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId4\"/></p:notesMasterIdLst>"
      "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst>"
      "<p:sldSz cx=\"9144000\" cy=\"6858000\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>"
      "</p:presentation>";
  // The older author list, in which a comment finds its author by the numeric id 0.
  const std::string comment_authors =
      std::string(declaration) + "<p:cmAuthorLst" + pns +
      "><p:cmAuthor id=\"0\" name=\"Jean Dupont\" initials=\"JD\" lastIdx=\"1\" clrIdx=\"0\"/>"
      "</p:cmAuthorLst>";
  // The comment holds only the author's number and a neutral text, so this member is expected to
  // keep its bytes while the author list changes.
  const std::string comments = std::string(declaration) + "<p:cmLst" + pns +
                               "><p:cm authorId=\"0\" dt=\"2024-05-02T10:00:00.000\" idx=\"1\">"
                               "<p:pos x=\"10\" y=\"10\"/><p:text>À revoir</p:text></p:cm>"
                               "</p:cmLst>";
  // The newer author list carries the mail address as the user id besides the name and initials.
  // Its relationship type lies outside the usual office URI, so the fixture passes it in full to
  // relationships.
  const std::string authors =
      std::string(declaration) +
      "<p188:authorLst xmlns:p188=\"http://schemas.microsoft.com/office/powerpoint/2018/8/main\">"
      "<p188:author id=\"{6A1F0C7E-2E1B-4C2A-9F11-1B2C3D4E5F60}\" name=\"Jean Dupont\" "
      "initials=\"JD\" userId=\"jean.dupont@exemple.fr\" providerId=\"AD\"/></p188:authorLst>";
  // Kept as a std::string so that the additions below join text; two plain literals can't be
  // added.
  const std::string pml = "presentationml.";
  std::vector<std::pair<std::string, std::string>> types = {
      {"ppt/presentation.xml", office_type(pml + "presentation.main")},
      {"ppt/slides/slide1.xml", office_type(pml + "slide")},
      {"ppt/notesSlides/notesSlide1.xml", office_type(pml + "notesSlide")},
      {"ppt/slideMasters/slideMaster1.xml", office_type(pml + "slideMaster")},
      {"ppt/slideLayouts/slideLayout1.xml", office_type(pml + "slideLayout")},
      {"ppt/notesMasters/notesMaster1.xml", office_type(pml + "notesMaster")},
      {"ppt/theme/theme1.xml", office_type("theme")},
      {"ppt/commentAuthors.xml", office_type(pml + "commentAuthors")},
      {"ppt/comments/comment1.xml", office_type(pml + "comments")},
      {"ppt/authors.xml", "application/vnd.ms-powerpoint.authors+xml"}};
  for (auto& type : property_types()) types.push_back(type);
  auto root = package_relationships("ppt/presentation.xml");
  // Uses the first id that package_relationships leaves free, as in the Word fixture, but with a
  // PNG, so the matching default type is passed to content_types below.
  root.push_back({"rId5", "metadata/thumbnail", "docProps/thumbnail.png", false});

  // No relationship member is listed as changed, because the links of this package are all
  // internal and their paths hold no personal data. The font and theme names among the titles are
  // harmless neighbours of the one title that contains the name.
  OfficeFixture fixture{
      .extension = "pptx",
      .kind = document::DocumentKind::powerpoint,
      .members =
          {{"[Content_Types].xml",
            content_types(types, "<Default Extension=\"png\" ContentType=\"image/png\"/>")},
           {"_rels/.rels", relationships(root)},
           {"ppt/presentation.xml", presentation},
           {"ppt/_rels/presentation.xml.rels",
            relationships(
                {{"rId1", "slideMaster", "slideMasters/slideMaster1.xml", false},
                 {"rId2", "slide", "slides/slide1.xml", false},
                 {"rId3", "theme", "theme/theme1.xml", false},
                 {"rId4", "notesMaster", "notesMasters/notesMaster1.xml", false},
                 {"rId5", "commentAuthors", "commentAuthors.xml", false},
                 {"rId6", "http://schemas.microsoft.com/office/2018/10/relationships/authors",
                  "authors.xml", false}})},
           {"ppt/slides/slide1.xml", slide},
           {"ppt/slides/_rels/slide1.xml.rels",
            relationships({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml", false},
                           {"rId2", "notesSlide", "../notesSlides/notesSlide1.xml", false},
                           {"rId3", "comments", "../comments/comment1.xml", false}})},
           {"ppt/notesSlides/notesSlide1.xml", notes},
           {"ppt/notesSlides/_rels/notesSlide1.xml.rels",
            relationships({{"rId1", "notesMaster", "../notesMasters/notesMaster1.xml", false},
                           {"rId2", "slide", "../slides/slide1.xml", false}})},
           {"ppt/slideMasters/slideMaster1.xml", master},
           {"ppt/slideMasters/_rels/slideMaster1.xml.rels",
            relationships({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml", false},
                           {"rId2", "theme", "../theme/theme1.xml", false}})},
           {"ppt/slideLayouts/slideLayout1.xml", layout},
           {"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
            relationships({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml", false}})},
           {"ppt/notesMasters/notesMaster1.xml", notes_master},
           {"ppt/notesMasters/_rels/notesMaster1.xml.rels",
            relationships({{"rId1", "theme", "../theme/theme1.xml", false}})},
           {"ppt/theme/theme1.xml", theme},
           {"ppt/commentAuthors.xml", comment_authors},
           {"ppt/comments/comment1.xml", comments},
           {"ppt/authors.xml", authors},
           {"docProps/core.xml", core_properties()},
           {"docProps/app.xml", app_properties({"Calibri", "Essai", "Dossier Jean Dupont"})},
           {"docProps/custom.xml", custom_properties()},
           {"docProps/thumbnail.png", "\x89PNG\r\n\x1a\n vignette de Jean Dupont"}},
      .values = {{"jean.dupont@exemple.fr", "[EMAIL_1]"},
                 {"Jean Dupont", "[PERSONNE_1]"},
                 {"Dupont", "[PERSONNE_1]"}},
      .cells = {},
      .leaks = {"dupont"},
      .changed = {"ppt/slides/slide1.xml", "ppt/notesSlides/notesSlide1.xml",
                  "ppt/commentAuthors.xml", "ppt/authors.xml", "docProps/core.xml",
                  "docProps/app.xml", "docProps/custom.xml", "docProps/thumbnail.png"},
  };
  return fixture;
}

// The treatments an analysis would give the package: every occurrence of each value in
// every block, the first value listed winning at one place, with its label when
// `labelled`.
inline std::vector<document::Redaction> value_treatments(const std::vector<ZipEntry>& members,
                                                         document::DocumentKind kind,
                                                         const std::vector<TreatedValue>& values,
                                                         bool labelled) {
  // Offsets must refer to the text as the reader presents it, so the members are packed and read
  // back instead of being searched as XML. That is also how a name split over several runs can be
  // found as one value.
  const auto document = read_office_document(make_package(members), kind);
  // A function that returns a value can't use ASSERT_TRUE, so the failure is recorded here and the
  // empty list is returned just below. The error is only evaluated when the check fails.
  EXPECT_TRUE(document) << document.error();
  std::vector<document::Redaction> treatments;
  if (!document) return treatments;
  for (const document::TextBlock& block : document_blocks(*document)) {
    const std::string& text = block.text;
    // The position counts bytes and is moved inside the loop, by one after a miss and by the
    // length of the value after a hit.
    for (std::size_t at = 0; at < text.size();) {
      // The search follows the order of the list, not the length of the values. The comparison is
      // exact, so "jdupont" in lower case doesn't match "Dupont". Values must not be empty: an
      // empty one would match everywhere and the position would never advance.
      const auto value = std::find_if(values.begin(), values.end(), [&](const auto& v) {
        return text.compare(at, v.text.size(), v.text) == 0;
      });
      if (value == values.end()) {
        ++at;
        continue;
      }
      document::Redaction treatment;
      treatment.block = block.index;
      // Redactions count characters while the scan counts bytes, and accented letters take two
      // bytes in UTF-8. After "Écrire à " the scan stands at byte 11 but at character 9.
      treatment.char_start = text::count_chars(std::string_view(text).substr(0, at));
      // The end lies one past the last character: "Jean Dupont" starting at 10 ends at 21.
      treatment.char_end = treatment.char_start + text::count_chars(value->text);
      // Without labels the field keeps its default, which gives the tests a second mode with the
      // same positions.
      if (labelled) treatment.label = value->label;
      treatments.push_back(treatment);
      // Continuing after the whole value keeps the treatments of a block in ascending order and
      // free of overlap. The "Dupont" inside a matched "Jean Dupont" therefore gets no second
      // treatment.
      at += value->text.size();
    }
  }
  return treatments;
}

// Builds the packages anew on each call, so a test may modify its copy without affecting others.
inline std::vector<OfficeFixture> office_fixtures() {
  return {word_fixture(), workbook_fixture(), presentation_fixture()};
}

}  // namespace zephane::office::testing
