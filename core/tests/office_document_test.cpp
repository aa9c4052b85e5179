/*
 * Reads documents, mostly built in memory, and checks the model that comes out. A package holds
 * the archive entries, the parsed parts with their XML events, the paragraphs whose runs point at
 * those events, and the sheets; a text file holds lines and their endings instead.
 * expect_model_holds checks the links between these pieces, and the tests then compare texts,
 * labels and order. document_blocks flattens the model into numbered blocks, with the sheet names
 * of a workbook after its paragraphs.
 */
#include "zephane/office/office_document.h"

#include <gtest/gtest.h>

#include "office_package_builders.h"
#include "office_test_support.h"
#include "zephane/office/text_blocks.h"

namespace zephane::office {
namespace {

using testing::make_package;
using testing::read_package;
using testing::replay;

// The declaration and its CRLF are part of the bytes that a replay of the events must give back
// unchanged.
constexpr std::string_view xml_declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Root and body go in as they are, without escaping, so a test can pass markup, entities or
// elements left out of balance.
std::string word_part(std::string_view root, std::string_view body) {
  return std::string(xml_declaration) + "<w:" + std::string(root) +
         " xmlns:w=\"urn:w\" xmlns:wps=\"urn:wps\">" + std::string(body) +
         "</w:" + std::string(root) + ">";
}

std::string word_paragraph(std::string_view text) {
  return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

// What every user of the model relies on: paragraphs point into their part, each event
// run to a text event whose unescaped text is the run's, in increasing order; every
// parsed part replays to its member's bytes.
void expect_model_holds(const OfficePackage& package) {
  for (const XmlPart& part : package.parts) {
    SCOPED_TRACE(part.name);
    const auto entry = std::find_if(package.entries.begin(), package.entries.end(),
                                    [&](const ZipEntry& e) { return e.name == part.name; });
    // Must hold before entry is dereferenced on the next line. A failed ASSERT leaves this helper
    // only; the calling test goes on.
    ASSERT_NE(entry, package.entries.end());
    // The events must lose nothing: joined again, they give the member's exact bytes, including
    // blanks, entities and the declaration.
    EXPECT_EQ(replay(part.events), entry->data);
  }
  for (const Paragraph& paragraph : package.paragraphs) {
    SCOPED_TRACE(paragraph.text());
    // Guards the index used on the next line.
    ASSERT_LT(paragraph.part, package.parts.size());
    const auto& events = package.parts[paragraph.part].events;
    std::optional<std::uint64_t> previous;
    bool has_event_run = false;
    for (const Run& run : paragraph.runs) {
      // A tab or line break comes from an element and not from a text event, so such a run has no
      // event to point at and may hold only one of these two characters.
      if (run.inserted()) {
        EXPECT_TRUE(run.text == "\n" || run.text == "\t");
        continue;
      }
      has_event_run = true;
      ASSERT_LT(*run.event, events.size());
      EXPECT_EQ(events[*run.event].kind, XmlEventKind::text);
      // A number cell shows a text that may differ from its stored value, as with 05/03/1980 for
      // 29285, so the comparison is left out when the paragraph has a cell event.
      if (!paragraph.cell_event) {
        EXPECT_EQ(xml_text_unescaped(events[*run.event]), run.text);
      }
      // Strictly greater, so two runs of a paragraph cannot share a text event, and going through
      // the runs in order also goes through the events in order.
      if (previous) {
        EXPECT_GT(*run.event, *previous);
      }
      previous = run.event;
    }
    // A paragraph made of inserted tabs or breaks alone would have no text event to lead back to,
    // so the reader must not produce one.
    EXPECT_TRUE(has_event_run);
  }
}

std::vector<std::string> texts(const OfficePackage& package) {
  std::vector<std::string> out;
  for (const Paragraph& p : package.paragraphs) out.push_back(p.text());
  return out;
}

std::vector<std::string> part_names(const OfficePackage& package) {
  std::vector<std::string> out;
  for (const XmlPart& p : package.parts) out.push_back(p.name);
  return out;
}

TEST(OfficeReader, WordParagraphsRunsAndPartOrder) {
  // Each paragraph here has its own point. One with only a tab, one with empty texts and one with
  // only a CDATA section give nothing, while a single space is kept. The entity &nbsp; stays as
  // written. A break written with a start and an end tag adds no line break before "x". Inserted
  // text, deleted text and field instructions are all collected.
  const std::string body =
      "<w:body>"
      "<w:p><w:r><w:t>Nom :</w:t></w:r><w:r><w:tab/><w:t>Jean</w:t></w:r>"
      "<w:r><w:br/><w:t xml:space=\"preserve\"> Dupont</w:t></w:r></w:p>\n  " +
      word_paragraph("a&nbsp;b") + "<w:p><w:r><w:tab/></w:r></w:p>" + word_paragraph(" ") +
      "<w:p><w:r><w:t></w:t><w:t/></w:r></w:p>"
      "<w:p><w:r><w:t><![CDATA[caché]]></w:t></w:r></w:p>"
      "<w:p><w:r><w:t>Avant </w:t></w:r><w:r><w:drawing><wps:txbx><w:txbxContent>" +
      word_paragraph("Boîte") + word_paragraph("Boîte") +
      "</w:txbxContent></wps:txbx></w:drawing></w:r><w:r><w:t>après</w:t></w:r></w:p>"
      "<w:p><w:r><w:br><w:rPr/></w:br><w:t>x</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\"/></w:tabs></w:pPr><w:r><w:t>y</w:t></w:r></w:p>"
      "<w:p><w:ins><w:r><w:t>ajout</w:t></w:r></w:ins><w:del><w:r><w:delText>retrait</w:delText>"
      "</w:r></w:del><w:r><w:instrText> PAGE </w:instrText></w:r></w:p>"
      "</w:body>";
  // The members are out of reading order on purpose, so the result has to come from sorting by
  // name. The styles part is cut short, which does no harm as it is not parsed.
  const OfficeDocument document =
      read_package({{"[Content_Types].xml", "<Types/>"},
                    {"word/_rels/document.xml.rels", "<Relationships/>"},
                    {"word/footer1.xml", word_part("ftr", word_paragraph("Pied"))},
                    {"word/header2.xml", word_part("hdr", word_paragraph("Deux"))},
                    {"word/document.xml", word_part("document", body)},
                    {"word/comments.xml", word_part("comments", word_paragraph("Avis"))},
                    {"word/header1.xml", word_part("hdr", word_paragraph("Un"))},
                    {"word/styles.xml", "<w:styles><w:t>non lu</w:t>"},
                    {"word/theme/theme1.xml", "<a:theme/>"},
                    {"word/footnotes.xml", word_part("footnotes", word_paragraph("Note"))},
                    {"docProps/core.xml", "<cp:coreProperties/>"}},
                   document::DocumentKind::word);
  const OfficePackage& package = *document.package();
  expect_model_holds(package);
  // Members that are not parsed still count as entries: eleven are kept, of which six become
  // parts.
  EXPECT_EQ(package.entries.size(), 11u);
  EXPECT_EQ(
      part_names(package),
      (std::vector<std::string>{"word/document.xml", "word/header1.xml", "word/header2.xml",
                                "word/footer1.xml", "word/comments.xml", "word/footnotes.xml"}));
  // The two paragraphs of the text box come before the one that contains them, because a paragraph
  // is listed when it ends. The outer one still joins its text from both sides of the box into
  // "Avant après".
  EXPECT_EQ(texts(package),
            (std::vector<std::string>{"Nom :\tJean\n Dupont", "a&nbsp;b", " ", "Boîte", "Boîte",
                                      "Avant après", "x", "\ty", "ajoutretrait PAGE ", "Un", "Deux",
                                      "Pied", "Avis", "Note"}));
  EXPECT_TRUE(package.sheets.empty());

  // A block has the index of its paragraph and takes its label from the part, so the nine
  // paragraphs of the main part put the first header at block 9.
  const std::vector<document::TextBlock> blocks = document_blocks(document);
  ASSERT_EQ(blocks.size(), 14u);
  EXPECT_EQ(blocks[0], (document::TextBlock{0, "Document", "Nom :\tJean\n Dupont"}));
  EXPECT_EQ(blocks[9], (document::TextBlock{9, "En-tête", "Un"}));
  EXPECT_EQ(blocks[11], (document::TextBlock{11, "Pied de page", "Pied"}));
  EXPECT_EQ(blocks[12], (document::TextBlock{12, "Commentaires", "Avis"}));
  EXPECT_EQ(blocks[13], (document::TextBlock{13, "Notes de bas de page", "Note"}));
}

TEST(OfficeReader, PowerPointSlidesByNumberThenNotes) {
  // The same root element serves for slides, notes and layouts: the name of a part decides what it
  // is, not its content.
  auto slide = [](std::string_view text) {
    return "<p:sld xmlns:a=\"urn:a\" xmlns:p=\"urn:p\"><p:txBody><a:p><a:r><a:t>" +
           std::string(text) +
           "</a:t></a:r><a:br/><a:r><a:t>suite</a:t></a:r></a:p>"
           "</p:txBody></p:sld>";
  };
  const OfficeDocument document =
      read_package({{"ppt/presentation.xml", "<p:presentation/>"},
                    {"ppt/slides/slide10.xml", slide("Dix")},
                    {"ppt/slides/slide2.xml", slide("Deux")},
                    {"ppt/notesSlides/notesSlide2.xml", slide("Note")},
                    {"ppt/slideLayouts/slideLayout1.xml", slide("Masque")},
                    {"ppt/commentAuthors.xml", "<p:cmAuthorLst/>"},
                    {"ppt/presProps.xml", slide("non lu")}},
                   document::DocumentKind::powerpoint);
  const OfficePackage& package = *document.package();
  expect_model_holds(package);
  // Slide 2 comes before slide 10, so the numbers are compared as numbers; as text, "slide10"
  // would come first. presProps.xml is left out although it has text.
  EXPECT_EQ(part_names(package), (std::vector<std::string>{
                                     "ppt/slides/slide2.xml", "ppt/slides/slide10.xml",
                                     "ppt/notesSlides/notesSlide2.xml", "ppt/commentAuthors.xml",
                                     "ppt/presentation.xml", "ppt/slideLayouts/slideLayout1.xml"}));
  std::vector<std::string> labels;
  for (const document::TextBlock& block : document_blocks(document)) labels.push_back(block.label);
  // Four labels for six parts, because the comment authors and the presentation itself contain no
  // paragraph. The number in the notes label comes from the name notesSlide2.xml.
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Diapositive 2", "Diapositive 10",
                                      "Notes de la diapositive 2", "Masques des diapositives"}));
  EXPECT_EQ(package.paragraphs[0].text(), "Deux\nsuite");
}

// The file numbers differ from the sheet order: the first sheet is sheet2.xml, the second
// sheet10.xml and the third sheet3.xml. The three targets are written as a relative path, an
// absolute path and a path starting with "./". The calculation chain is cut short and must stay
// unparsed. Keep the cells in step with the expectations below, which name their references and
// string indexes.
std::vector<ZipEntry> sample_workbook() {
  const std::string worksheet_open = "<worksheet xmlns=\"urn:s\"><sheetData>";
  return {
      {"[Content_Types].xml", "<Types/>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"urn:s\" xmlns:r=\"urn:r\"><sheets>"
       "<sheet name=\"Clients\" sheetId=\"1\" r:id=\"rId1\"/>"
       "<sheet name=\"Montants\" sheetId=\"2\" r:id=\"rId2\"/>"
       "<sheet name=\"Caché\" sheetId=\"3\" state=\"hidden\" r:id=\"rId3\"/>"
       "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet2.xml\"/>"
       "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet10.xml\"/>"
       "<Relationship Id=\"rId3\" Target=\"./worksheets/sheet3.xml\"/></Relationships>"},
      {"xl/styles.xml",
       "<styleSheet><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>"
       "</styleSheet>"},
      {"xl/worksheets/sheet10.xml",
       worksheet_open +
           "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Montant</t></is></c></row>"
           "<row r=\"2\"><c r=\"A2\"><v>45000.5</v></c></row></sheetData></worksheet>"},
      {"xl/worksheets/sheet2.xml",
       worksheet_open +
           "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
           "<c r=\"C1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>5</v></c></row>"
           "<row r=\"2\"><c r=\"A2\" t=\"s\"><v> 4 </v></c><c r=\"B2\"><v>612345678</v></c>"
           "<c r=\"C2\"><v>1234.5</v></c><c r=\"D2\" t=\"str\"><f>A2</f><v>Dupont</v></c>"
           "<c r=\"E2\" s=\"1\" t=\"n\"><v>29285</v></c></row>"
           "<row r=\"3\"><c r=\"B3\"><f>1+1</f><v>2</v></c><c r=\"D3\" t=\"str\"><v>texte</v></c>"
           "<c r=\"E3\" t=\"b\"><v>1</v></c></row>"
           "<row r=\"4\"><c r=\"C4\" t=\"inlineStr\"><is><t>Note en ligne</t></is></c></row>"
           "</sheetData><headerFooter><oddHeader>&amp;CConfidentiel</oddHeader></headerFooter>"
           "</worksheet>"},
      {"xl/worksheets/sheet3.xml",
       worksheet_open + "</sheetData><is><t>hors cellule</t></is></worksheet>"},
      {"xl/sharedStrings.xml",
       "<sst xmlns=\"urn:s\"><si><t>Nom</t></si><si><t>Téléphone</t></si><si/>"
       "<si><t>Montant</t></si><si><r><t>Jean </t></r><r><t>Dupont</t></r></si>"
       "<si><t>Date de naissance</t></si></sst>"},
      {"xl/calcChain.xml", "<calcChain><c r=\"A1\"/>"},
  };
}

TEST(OfficeReader, WorkbookStringsCellsAndAddedParagraphs) {
  const OfficeDocument document = read_package(sample_workbook(), document::DocumentKind::excel);
  const OfficePackage& package = *document.package();
  expect_model_holds(package);
  // The shared strings come first and the workbook part last, with the worksheets between them by
  // file number and not by their order in the workbook.
  EXPECT_EQ(part_names(package),
            (std::vector<std::string>{"xl/sharedStrings.xml", "xl/worksheets/sheet2.xml",
                                      "xl/worksheets/sheet3.xml", "xl/worksheets/sheet10.xml",
                                      "xl/workbook.xml"}));

  struct Expected {
    std::string text;
    std::string label;
    std::optional<std::uint64_t> shared_index;
    std::optional<std::string> cell_ref;
    bool number = false;
  };
  // The first nine come from the parts in order; the last four are added afterwards, text results
  // before numbers. The empty string 2 gives no paragraph but keeps its index, so "Montant" is 3.
  // A number is added only under a telephone or date header: 1234.5 under "Montant" is not, nor is
  // the formula result 2 in B3 or the boolean in E3. Serial day 29285 in a date style reads
  // 05/03/1980.
  const std::vector<Expected> expected = {
      {"Nom", "Cellules", 0, {}},
      {"Téléphone", "Cellules", 1, {}},
      {"Montant", "Cellules", 3, {}},
      {"Jean Dupont", "Cellules", 4, {}},
      {"Date de naissance", "Cellules", 5, {}},
      {"Note en ligne", "Feuille 2", {}, "C4"},
      {"&CConfidentiel", "En-têtes et pieds de page d'impression", {}, {}},
      {"hors cellule", "Feuille 3", {}, {}},
      {"Montant", "Feuille 10", {}, "A1"},
      {"Dupont", "Feuille 2", {}, "D2"},            // formula text result
      {"texte", "Feuille 2", {}, "D3"},             // text written without a formula
      {"612345678", "Feuille 2", {}, "B2", true},   // under "Téléphone"
      {"05/03/1980", "Feuille 2", {}, "E2", true},  // under "Date de naissance"
  };
  // An ASSERT, since the loop below indexes both lists with the same counter.
  ASSERT_EQ(package.paragraphs.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const Paragraph& p = package.paragraphs[i];
    EXPECT_EQ(p.text(), expected[i].text);
    EXPECT_EQ(p.label, expected[i].label);
    EXPECT_EQ(p.shared_index, expected[i].shared_index);
    EXPECT_EQ(p.cell_ref, expected[i].cell_ref);
    EXPECT_EQ(p.cell_event.has_value(), expected[i].number);
  }
  const auto& sheet2 = package.parts[1].events;
  // Paragraph 11 is the number cell B2. Its cell event is the start tag of the cell, while its run
  // points at the stored digits.
  EXPECT_EQ(sheet2[*package.paragraphs[11].cell_event].bytes, "<c r=\"B2\">");
  EXPECT_EQ(sheet2[*package.paragraphs[11].runs[0].event].bytes, "612345678");

  ASSERT_EQ(package.sheets.size(), 3u);
  // Sheets keep the order of the workbook, and each gives the index of its part: sheet10.xml is
  // the second sheet but part 3, as sheet3.xml sorts before it.
  EXPECT_EQ(package.sheets[0].part, 1u);
  EXPECT_EQ(package.sheets[1].part, 3u);
  EXPECT_EQ(package.sheets[2].part, 2u);
  EXPECT_TRUE(package.sheets[2].hidden);

  const std::vector<document::TextBlock> blocks = document_blocks(document);
  // Thirteen paragraphs and then three sheet names, the hidden sheet included.
  ASSERT_EQ(blocks.size(), 16u);
  EXPECT_EQ(blocks[13], (document::TextBlock{13, "Noms des onglets", "Clients"}));
  EXPECT_EQ(blocks[15], (document::TextBlock{15, "Noms des onglets", "Caché"}));
}

// A workbook as an office suite writes it (made once from libreoffice-clients.fods with
// "soffice --headless --convert-to xlsx").
TEST(OfficeReader, WorkbookSavedByAnOfficeSuite) {
  const auto document =
      read_office_document(testing::read_file(testing::fixture("libreoffice-clients.xlsx")),
                           document::DocumentKind::excel);
  ASSERT_TRUE(document) << document.error();
  expect_model_holds(*document->package());
  std::vector<std::string> block_texts;
  for (const document::TextBlock& block : document_blocks(*document)) {
    block_texts.push_back(block.label + " | " + block.text);
  }
  // The codes of printed headers and footers, such as &C or &P, stay in the text as stored. The
  // telephone number and the date come after the other cell text here too, as added paragraphs do.
  EXPECT_EQ(block_texts,
            (std::vector<std::string>{
                "Cellules | Nom", "Cellules | Téléphone", "Cellules | Date de naissance",
                "Cellules | Montant", "Cellules | Élodie Martin", "Cellules | secret",
                "En-têtes et pieds de page d'impression | &C&\"DejaVu Serif,Book\"&12&A",
                "En-têtes et pieds de page d'impression | &C&\"DejaVu Serif,Book\"&12Page &P",
                "En-têtes et pieds de page d'impression | &C&\"DejaVu Serif,Book\"&12&A",
                "En-têtes et pieds de page d'impression | &C&\"DejaVu Serif,Book\"&12Page &P",
                "Feuille 1 | Mme Élodie Martin", "Feuille 1 | 612345678", "Feuille 1 | 05/03/1980",
                "Noms des onglets | Clients", "Noms des onglets | Caché"}));
  EXPECT_TRUE(document->package()->sheets[1].hidden);
}

TEST(OfficeReader, FailuresGiveTheirMessage) {
  std::string bomb = make_package({{"word/document.xml", word_part("document", "")}});
  // In a ZIP central directory header the uncompressed size takes bytes 24 to 27, lowest byte
  // first. Setting byte 27 to 0xFF declares at least 0xFF000000, or 4,278,190,080 bytes, while the
  // real content stays tiny, so the refusal rests on the declared size.
  bomb[bomb.rfind(std::string("PK\x01\x02", 4)) + 27] = '\xFF';  // declares over 4 GB
  // A password-protected Office file is an OLE2 container and not a ZIP archive, so it gets the
  // message for an unreadable archive, which mentions the password.
  const std::string ole2 =
      std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0');
  struct Case {
    std::string name;
    std::string bytes;
    document::DocumentKind kind;
    std::string message;
  };
  const std::string unreadable =
      "Ce fichier n'est pas un document Office valide (archive illisible). S'il est protégé "
      "par un mot de passe, retirez la protection puis réessayez.";
  // An archive without members is still readable, so it fails on its main part and not as an
  // invalid archive. The name "word/document.xml/" with its final slash is a directory and does
  // not count as the main part.
  const Case cases[] = {
      {"not a zip", "Bonjour", document::DocumentKind::word, unreadable},
      {"empty", "", document::DocumentKind::excel, unreadable},
      {"encrypted package", ole2, document::DocumentKind::word, unreadable},
      {"main part missing",
       make_package({{"word/document.xml/", ""}, {"word/header1.xml", "<w:hdr/>"}}),
       document::DocumentKind::word,
       "Document docx invalide : « word/document.xml » est absent. Le fichier est peut-être "
       "chiffré par un mot de passe."},
      {"empty archive", make_package({}), document::DocumentKind::powerpoint,
       "Document pptx invalide : « ppt/presentation.xml » est absent. Le fichier est "
       "peut-être chiffré par un mot de passe."},
      {"bomb", bomb, document::DocumentKind::word,
       "Archive refusée : son contenu décompressé dépasserait 2 Gio. Le fichier est "
       "peut-être piégé (bombe de décompression)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto document = read_office_document(c.bytes, c.kind);
    // Reading error() makes sense on a failure only, so the test stops here if the document was
    // read.
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error(), c.message);
  }
}

// A part whose XML stops short is read up to there, as other readers read it: its events end
// at the last whole one (a text that ran to the end left out), the elements they leave open
// are named, and the paragraph open there is closed there.
TEST(OfficeReader, APartThatStopsShortIsReadUpToThere) {
  struct Case {
    const char* name;
    std::string body;
    std::string cut;
    std::vector<std::string_view> unclosed;
    std::vector<std::string> texts;
  };
  // Columns count from 1: the five start tags take 35 characters and "Jean Dupont" 11, so the
  // wrong end tag stands at column 47. In the second case the text and run are closed by column
  // 58, and the cut tag starts at 59. The open elements go from the outermost inwards. In the last
  // case "06 12 3" is dropped because nothing shows that the text was complete, which leaves the
  // second paragraph without text.
  const Case cases[] = {
      {"an end tag that does not match",
       "<w:document><w:body><w:p><w:r><w:t>Jean Dupont</w:x></w:r></w:p><w:p><w:r><w:t>"
       "06 12 34 56 78</w:t></w:r></w:p></w:body></w:document>",
       "ligne 1, colonne 47 : balise de fin </w:x> alors que <w:t> est ouverte",
       {"w:document", "w:body", "w:p", "w:r", "w:t"},
       {"Jean Dupont"}},
      {"cut inside a tag",
       "<w:document><w:body><w:p><w:r><w:t>Jean Dupont</w:t></w:r><w:r",
       "ligne 1, colonne 59 : balise non fermée",
       {"w:document", "w:body", "w:p"},
       {"Jean Dupont"}},
      {"cut inside a text",
       "<w:document><w:body><w:p><w:r><w:t>Jean Dupont</w:t></w:r></w:p>"
       "<w:p><w:r><w:t>06 12 3",
       "fin du contenu alors que <w:t> est ouverte",
       {"w:document", "w:body", "w:p", "w:r", "w:t"},
       {"Jean Dupont"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OfficeDocument document =
        testing::read_package({{"word/document.xml", c.body}}, document::DocumentKind::word);
    const OfficePackage& package = *document.package();
    ASSERT_EQ(package.parts.size(), 1u);
    EXPECT_EQ(package.parts[0].cut, c.cut);
    EXPECT_EQ(package.parts[0].unclosed, c.unclosed);
    std::vector<std::string> texts;
    for (const Paragraph& paragraph : package.paragraphs) texts.push_back(paragraph.text());
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(cut_part_message(package), "word/document.xml : XML illisible (" + c.cut + ")");
  }
}

// A small file that would expand past what reading may hold is refused before it takes
// the memory: cells that show one long shared string over and over, a part of countless
// tiny elements, a text of countless empty lines.
TEST(OfficeReader, ExpansionPastWhatReadingMayHoldIsRefused) {
  // The string has 65,536 characters and is stored once, but 4097 cells show it: 268,500,992
  // characters in all, one string more than 2 to the power of 28. The archive itself stays small.
  std::string cells;
  for (int row = 1; row <= 4097; ++row)
    cells += testing::shared_cell(testing::cell_reference('A', row), 0);
  const std::string repeated_string = make_package(
      testing::workbook_members({{"Feuille", cells}}, {std::string(std::size_t{1} << 16, 'x')}));
  // Sixteen million and one elements of four bytes make about 64 MB of XML, which compresses to
  // very little but would need an event for each element.
  std::string tiny_elements;
  for (int i = 0; i < 16'000'001; ++i) tiny_elements += "<a/>";
  const std::string many_events =
      make_package({{"word/document.xml", word_part("document", tiny_elements)}});
  struct Case {
    std::string name;
    std::string bytes;
    document::DocumentKind kind;
  };
  // The limit also holds for plain text, where no archive is involved: 8,000,000 line feeds make
  // 8,000,001 lines.
  const Case cases[] = {
      {"shared string shown by every cell", repeated_string, document::DocumentKind::excel},
      {"part of tiny elements", many_events, document::DocumentKind::word},
      {"empty lines", std::string(8'000'000, '\n'), document::DocumentKind::text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto document = read_office_document(c.bytes, c.kind);
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error(), "Document trop volumineux ou trop répétitif pour être analysé.");
  }
}

// A parsed part is held once: its events point into the bytes of its member.
TEST(OfficeReader, APartSharesTheBytesOfItsMember) {
  const OfficeDocument document =
      read_package({{"word/document.xml", word_part("document", word_paragraph("Bonjour"))}},
                   document::DocumentKind::word);
  const OfficePackage& package = *document.package();
  ASSERT_EQ(package.parts.size(), 1u);
  // Compares the two addresses and not the contents, so a copy with equal bytes would fail.
  EXPECT_EQ(package.parts[0].source->data(), package.entries[0].data.view().data());
}

TEST(OfficeReader, TextFilesKeepTheirLinesAndEndings) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<std::string> endings;
    bool utf8 = true;
    bool bom = false;
  };
  // There is one ending per line, and the last is empty because the final line has none;
  // "a\r\nb\n" therefore has a third, empty line. A lone carriage return stays inside its line.
  // One invalid byte makes the whole file Windows-1252: in the last case C3 A9 would be "é" in
  // UTF-8, but the FF after it turns the pair into "Ã©". The byte order mark is noted apart and
  // does not show in the first line.
  const Case cases[] = {
      {"crlf and lf", "a\r\nb\n", {"a", "b", ""}, {"\r\n", "\n", ""}},
      {"empty", "", {""}, {""}},
      {"lone carriage return", "x\ry\r", {"x\ry\r"}, {""}},
      {"utf-8", "Élodie’s café", {"Élodie’s café"}, {""}},
      {"utf-8 with bom", "\xEF\xBB\xBFun\r\ndeux", {"un", "deux"}, {"\r\n", ""}, true, true},
      {"only a bom", "\xEF\xBB\xBF", {""}, {""}, true, true},
      {"windows-1252",
       "caf\xE9 l\x92\xE9t\xE9 \x80 \x9C"
       "uvre",
       {"café l’été € œuvre"},
       {""},
       false},
      {"not utf-8 as a whole", "\xC3\xA9 \xFF", {"Ã© ÿ"}, {""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const document::DocumentKind kind :
         {document::DocumentKind::text, document::DocumentKind::delimited}) {
      const auto document = read_office_document(c.bytes, kind);
      ASSERT_TRUE(document);
      const TextFile& file = *document->text_file();
      EXPECT_EQ(file.lines, c.lines);
      EXPECT_EQ(file.endings, c.endings);
      EXPECT_EQ(file.utf8, c.utf8);
      EXPECT_EQ(file.byte_order_mark, c.bom);
    }
  }
  const auto document = read_office_document("a\nb\n", document::DocumentKind::text);
  // The empty line after the last line feed is a block as well, and text files have no label.
  EXPECT_EQ(document_blocks(*document),
            (std::vector<document::TextBlock>{{0, "", "a"}, {1, "", "b"}, {2, "", ""}}));
}

TEST(OfficeReader, PartNumbersAndOrderKeys) {
  // Only the file name counts, not its directories, and all its digits are joined: item2a3.xml
  // gives 23. The largest 32-bit value, 4294967295, is still read, while one more overflows and
  // gives 0, as for a name without digits.
  EXPECT_EQ(part_number("ppt/slides/slide12.xml"), 12u);
  EXPECT_EQ(part_number("customXml/item2a3.xml"), 23u);
  EXPECT_EQ(part_number("word/document.xml"), 0u);
  EXPECT_EQ(part_number("x1/y/sheet.xml"), 0u);
  EXPECT_EQ(part_number("sheet4294967295.xml"), 4294967295u);
  EXPECT_EQ(part_number("sheet4294967296.xml"), 0u);
  EXPECT_LT(ooxml_part_order(document::DocumentKind::excel, "xl/worksheets/sheet2.xml"),
            ooxml_part_order(document::DocumentKind::excel, "xl/worksheets/sheet10.xml"));
  EXPECT_LT(ooxml_part_order(document::DocumentKind::excel, "xl/workbook.xml"),
            ooxml_part_order(document::DocumentKind::excel, "xl/comments1.xml"));
  // Both names have the same place and the number 0, so the name itself settles the order. Without
  // that last step the two keys would be equal.
  EXPECT_LT(ooxml_part_order(document::DocumentKind::word, "word/a.xml"),
            ooxml_part_order(document::DocumentKind::word, "word/a.xmlx"));
}

}  // namespace
}  // namespace zephane::office
