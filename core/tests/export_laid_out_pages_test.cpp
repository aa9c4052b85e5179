// Pages laid out as users' programs print them (fixtures/layout/, made as
// pdf_page_layout_test.cpp and scanned_layout_test.cpp say) and scans of them, as pictures
// in a PDF and as picture files, one laid askew, one printed light on dark, exported in both
// modes and read back by independent readers, pdftotext and tesseract for the scans: no value
// left readable, no ordinary word lost, the words of the line or cell next to a value among
// them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pdf_readers.h"
#include "scan_test_support.h"
#include "zephane/export/batch_item.h"
#include "zephane/image/image_codec.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/folding.h"

namespace zephane::exporting {
namespace {

namespace fs = std::filesystem;
using pdf::testing::shared_engine;
using pdf::testing::TempFolder;

// One row of the table below. A row that sets only name, fixture, values and words exports the
// fixture as it stands. input_of reads dpi, negative, turned and picture_file only when scan is
// set, while read_back and the test body look at picture_file by itself, so a row that sets
// picture_file must set scan too. The rows name their fields with designated initializers, which
// C++ takes only in the order of declaration: moving a field here means moving it in each row that
// sets it.
struct ExportedPage {
  // Ends the name of the test, as in
  // Pages/LaidOutExport.BothModesLeaveNoValueAndKeepEveryOrdinaryWord/ScannedTable. GoogleTest
  // wants it unique within the suite and made of ASCII letters, digits and underscores.
  const char* name;
  // A file name inside the layout folder of the fixtures. Rows may share one: tenants-soffice.pdf
  // serves one row as it is and five as scans, so a change to it touches six tests.
  const char* fixture;
  // Decides three things at once: the input is a picture drawn from the fixture, the export is
  // expected to end as a_relire rather than ok, and the produced copy is read by tesseract.
  bool scan = false;
  // Sets only how finely the input is drawn. read_back draws a produced PDF at 150 whatever stands
  // here, whereas a produced picture file goes to tesseract just as it was written.
  int dpi = 150;              // of the scan
  // Given to scanned_picture together with dpi. The two rows that set it also set
  // words_when_masked, for the reason told at that field.
  bool negative = false;      // the scan printed light on dark
  // Zero leaves the picture as it was drawn, without passing through turned_picture at all.
  float turned = 0;           // degrees clockwise the page lies askew in the scan
  // Changes both ends of the test: the input is encoded as PNG and named page.png, and the output
  // is taken for a picture by read_back, with no text layer to look into.
  bool picture_file = false;  // the scan as a PNG file rather than a page of a PDF
  // Words looked for in the masked copy only: in a page printed light on dark, tesseract
  // cannot read the words of a line between the light labels of the pseudonymised copy.
  bool words_when_masked = false;
  // Each must be absent from both copies. Long values are cut where a cell may wrap them, since a
  // reader can print the next column's words between the two lines: an account number is sought as
  // "FR76 3000 4028" and "3700 0100 0945". Only absence is checked, so a misspelt entry passes
  // without a sound; write it as the reader would print it, which is why the ligature rows hold
  // forms such as "Duot". Avoid parts that ordinary words of the page contain, for the search is
  // by substring.
  std::vector<std::string> values;  // parts of values, as a reader would look for them
  // Each must still be found, which keeps a copy that blanks the whole page from passing. What
  // counts as a word is settled page by page: "Quimper" is a value for the tenants and a word in
  // the directory tables. Within one row no word may contain a value, or the two checks would
  // contradict each other.
  std::vector<std::string> words;   // words that are nobody's data
  // The refusal of a page whose reader leaves values untreated, which the check names.
  const char* refused = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExportedPage. Without it a failing test would show the row as a dump of its bytes.
void PrintTo(const ExportedPage& page, std::ostream* out) { *out << page.name; }

// What tesseract reads in a picture file, as a page and as sparse text: each way misreads
// some words beside a mask that the other reads.
std::string tesseract_of(const fs::path& picture) {
  // Gathers both readings one after the other. For a value this is the stricter way, as one
  // reading that shows it is enough to fail; for a word it is the more lenient, as one reading
  // that shows it is enough to pass.
  std::string read;
  // Tesseract's page segmentation modes: 3 finds the layout by itself, 11 takes whatever text it
  // can find in no particular order.
  for (const char* segmentation : {"3", "11"}) {
    // The limit keeps each tesseract to one thread, so that tests run side by side do not compete
    // for the processors. The lone dash sends the text to standard output, where command_output
    // collects it, and the French language data must be installed. Error messages are thrown away:
    // a reader that fails shows only as missing text, which the test catches when nothing at all
    // was read.
    read += pdf::testing::command_output("OMP_THREAD_LIMIT=1 tesseract " +
                                         pdf::testing::quoted(picture) + " - -l fra --psm " +
                                         segmentation + " 2>/dev/null");
  }
  // Still unfolded: read_back folds it, after joining the PDF's own text to it where there is
  // some.
  return read;
}

// What the readers find in the produced file, folded to its letters and digits: a value
// broken over two lines, or hyphenated, is looked for whole. A scan is read by tesseract,
// and the text a PDF holds besides by pdftotext.
std::string read_back(const std::string& output, const ExportedPage& page) {
  // Holds the files handed to the outside readers, so it must outlive their calls. The returned
  // text is complete before the folder goes.
  const TempFolder dir;
  // A PNG has no text beside its pixels, so tesseract is the only reader asked.
  if (page.picture_file) return text::match_key(tesseract_of(dir.write("page.png", output)));
  // Asked for scans too: a value hidden in a text layer behind a well masked picture would escape
  // tesseract but not this.
  const std::string text = pdf::testing::pdftotext_of(output);
  // A page that was never a scan is judged by its text alone; its drawing is not read.
  if (!page.scan) return text::match_key(text);
  // Written out because pdftoppm is given a path, while the output arrives here as bytes.
  const fs::path pdf = dir.write("page.pdf", output);
  // With -singlefile pdftoppm draws the first page only and adds no page number to the name, so
  // the picture is exactly page.png, the name read just below; without it the name would carry a
  // number. A scanned row is therefore read by tesseract on its first page alone. The resolution
  // stays 150 even for a scan made at 300, so words listed for such a row must be legible at 150.
  pdf::testing::command_output("pdftoppm -q -singlefile -r 150 -png " + pdf::testing::quoted(pdf) +
                               " " + pdf::testing::quoted(dir.path() / "page"));
  // Both readings are joined before folding, so a word counts as kept when either reader finds it,
  // and a value counts as left when either does.
  return text::match_key(tesseract_of(dir.path() / "page.png") + text);
}

// The page as the user gives it: the fixture, or its scan.
std::string input_of(const ExportedPage& page) {
  // The path is built from ZEPHANE_FIXTURES, which the build must define as the root of the
  // fixtures.
  const std::string pdf =
      pdf::testing::read_file(fs::path(ZEPHANE_FIXTURES) / "layout" / page.fixture);
  // An empty fixture goes back at once rather than being drawn, so that the test stops on its own
  // check, which names the fixture, instead of failing somewhere inside the drawing.
  if (!page.scan || pdf.empty()) return pdf;
  // The fixture becomes pixels here. What follows works on the picture, so the export has to
  // recognise the words again rather than take them from the fixture's text.
  image::RgbImage picture = pdf::testing::scanned_picture(pdf, page.dpi, page.negative);
  // Turned before it is wrapped, so that a page of a PDF and a picture file would both carry the
  // slant. The one row that asks for it turns the page by 1 degree.
  if (page.turned != 0) picture = pdf::testing::turned_picture(picture, page.turned);
  // The picture is put back into a PDF, so this input goes through the same file kind as the
  // fixture it came from.
  if (!page.picture_file) return pdf::testing::scanned_page_of(pdf, picture);
  // A failed encoding becomes an empty string, which the test refuses before it exports anything.
  return image::encode_png(picture).value_or("");
}

// Parts of the tenants' values, line by line as they wrap in their cells, and the words
// around them.
const std::vector<std::string> tenants_values = {
    "Nolwenn",        "Dantec",  "Lavandières",    "impasse",        "29000",     "Quimper",
    "02 98 55",       "41 17",   "FR76 3000 4028", "3700 0100 0945", "Yannick",   "Guillou",
    "Jaurès",         "56100",   "Lorient",        "06 12 47",       "80 31",     "FR76 1027 8360",
    "1900 0211 7860", "Armelle", "Kervella",       "Liberté",        "35000",     "Rennes",
    "07 81 15",       "26 49",   "FR76 1450 5000", "1104 0811 7121", "Paul Roux", "Vauban"};
// Shared by the six rows made from tenants-soffice.pdf: as it is, drawn at 200 and at 300, in a
// PDF and as a picture, and once askew. A word added here must be readable in all six, by
// pdftotext in the first and by tesseract in the others, and in both modes.
const std::vector<std::string> tenants_words = {
    "Relevé",    "locataires", "garants",   "Adresse",  "Téléphone", "Observations",
    "Locataire", "principale", "printemps", "virement", "solidaire", "soirée",
    "Caution",   "dépôt",      "attente",   "location"};
// For the two rows printed light on dark, one a picture at 300 and one a PDF page at 200. These
// are looked for in both modes, unlike the words that go with them. Dates and numbers are compared
// without their signs: "11/07/1971" is sought as 11071971.
const std::vector<std::string> letter_values = {
    "Lucile",         "Allard", "11/07/1971", "Lille",   "Tilleuls", "31100",  "Toulouse",
    "01 71 18 81 31", "Gilles", "Lemaire",    "Blériot", "17100",    "Saintes"};
// Looked for in the masked copies only, since both rows that use it set words_when_masked.
const std::vector<std::string> letter_words = {"Madame", "demeurant", "joignable", "Monsieur",
                                               "Encino"};

// The words of minutes.md beside its values, none drawn with a ligature: pdftotext reads a
// ligature of a TrueType font as its own character.
const std::vector<std::string> minutes_words = {"Elle",      "trésorière", "président",
                                                "joignable", "domiciliée", "secrétaire",
                                                "Fonction",  "novembre"};

// Each row becomes one test that exports its page twice. The shared lists are copied into the rows
// when this array is initialised, so they must be defined above it in this file: placed below,
// they would still be empty at that moment, and the rows would check nothing. The same page often
// comes back under several names, as text and as scans, so that a failure tells whether the layout
// or the reading of the picture is at fault. A row with refused set stops at the refusal, and its
// values and words are not looked for.
const ExportedPage exported_pages[] = {
    {.name = "LinesEndedByBreaks",
     .fixture = "blocks-chromium.pdf",
     .values = {"Agnès", "Morel", "Claire Vidal", "Bertrand", "Le Guen", "Nolwenn", "Guillou",
                "Yannick", "Caradec", "Tristan", "Pellen"},
     .words = {"Direction", "juridiques", "Accueil", "public", "Passage", "contrôle", "palettes",
               "Relecture", "Archivage", "Responsable", "achats", "Service"}},
    {.name = "TablesWithNarrowColumns",
     .fixture = "table-chromium.pdf",
     .values = {"Christine", "Bras",     "Annick",    "Floch",        "Prigent", "Goulven",
                "Tanguy",    "Baptiste", "Kerhervé",  "Quéméner",     "Hugo",    "Lenoir",
                "Soizic",    "Riou",     "lebras",    "hopital",      "morlaix", "kerleroux",
                "finistere", "habitat",  "pouliquen", "ouestavocats", "soazig",  "meur"},
     .words = {"Annuaire", "Cardiologie", "intensifs", "Direction", "ressources", "humaines",
               "Accueil", "Pneumologie", "Présente", "Remplace", "Joignable", "Consultations",
               "preneur", "bailleur", "Quimper", "Brest"}},
    {.name = "WriterTables",
     .fixture = "table-soffice.pdf",
     .values = {"Christine", "Bras", "Annick", "Floch", "Prigent", "Goulven", "Tanguy", "Quéméner",
                "Hugo", "Lenoir", "Soizic", "Riou", "lebras", "hopital", "morlaix", "lefloch",
                "chubrest", "cliniquepasteur"},
     .words = {"Annuaire", "Cardiologie", "intensifs", "Direction", "ressources", "humaines",
               "Accueil", "Présente", "Remplace", "Joignable", "preneur", "bailleur", "Quimper",
               "Brest"}},
    {.name = "WriterTableWithBorders",
     .fixture = "tenants-soffice.pdf",
     .values = tenants_values,
     .words = tenants_words},
    {.name = "WriterTableWithMergedCellsOverTwoPages",
     .fixture = "mandates-soffice.pdf",
     .values = {"Maëlys",          "Kerdraon",     "Hortensias",      "02 98 64",
                "maelys.kerdraon", "FR76 1600",    "Tugdual",         "Moulin Vert",
                "Solenn",          "Prigent",      "quai des Indes",  "Saint-Goustan",
                "Gwenola",         "Caradec-Riou", "gwenola.caradec", "Chardonnerets",
                "Pleyber-Christ",  "Youenn",       "Moulin Neuf",     "3200 0123 4567 872"},
     .words = {"Registre", "Agence", "Mandant", "Archives", "résilié", "gestionnaire"}},
    {.name = "CalcSheetWithBorders",
     .fixture = "staff-soffice.pdf",
     .values = {"Clémence", "Borgne-Tallec", "Docteur Roux", "02 99 31 47 58", "clemence.leborgne",
                "FR76 3000 2005", "Huchet", "Motte-Brûlon", "Duchesse Anne", "Mimosas",
                "Cesson-Sévigné", "Servane", "Saint-Malo", "0108 7654 3210 980"},
     .words = {"Salarié", "Service", "Paie", "Accueil", "Direction", "Ressources"}},
    {.name = "ChromiumCollapsedBordersAndCellsOfEachHeight",
     .fixture = "volunteers-chromium.pdf",
     .values = {"Rozenn", "Cam-Kerjean", "Trois Frères", "02 98 53 71 26", "rozenn.lecam",
                "FR76 3007", "Jézéquel", "Laënnec", "erwan.jezequel", "Annaïg", "Moigne",
                "Kerlagatu", "annaig.lemoigne", "Goulwen", "Pennec", "Saint-Corentin",
                "goulwen.pennec", "1798 7654 3210 152"},
     .words = {"Bénévole", "samedi", "juillet", "plaisanciers", "semaine", "dimanche"}},
    {.name = "ImpressTableWithBorders",
     .fixture = "committee-soffice.pdf",
     .values = {"Gwladys", "Bourhis-Morvan", "Fontaine Saint-Jean", "02 98 56 14 73",
                "gwladys.lebourhis", "Tanguy", "Berre", "Kerambigorn", "tanguy.leberre", "Maïwenn",
                "Guillerm", "Beg-Meil", "maiwenn.guillerm"},
     .words = {"Responsable", "Buvette", "football", "artifice", "Fest-noz"}},
    {.name = "TwoColumnsHyphenated",
     .fixture = "columns-chromium.pdf",
     .values = {"Laure", "Kerbrat", "Delahaye", "Gaëlle", "Trégou", "Ronan", "Cornec", "lecornec",
                "contact.mediation", "famille29"},
     .words = {"médiatrice", "familiale", "permanences", "interlocuteur", "associé", "rejoint",
               "barreau", "secrétariat"}},
    {.name = "ScannedTable",
     .fixture = "table-chromium.pdf",
     .scan = true,
     .values = {"Christine", "Bras",     "Annick",    "Floch",        "Prigent", "Goulven",
                "Tanguy",    "Baptiste", "Kerhervé",  "Quéméner",     "Hugo",    "Lenoir",
                "Soizic",    "Riou",     "lebras",    "hopital",      "morlaix", "kerleroux",
                "finistere", "habitat",  "pouliquen", "ouestavocats", "soazig",  "meur"},
     .words = {"Annuaire", "Cardiologie", "Direction", "Accueil", "Pneumologie", "preneur",
               "bailleur"}},
    {.name = "ValuesBesideNames",
     .fixture = "rows-chromium.pdf",
     .values = {"LEROUX", "CARADEC", "GUÉGAN", "0612345678", "0745127788", "02 98 44 12 30",
                "laure.peron", "erwan.nedelec", "FR76 3000", "FR56 1010"},
     .words = {"Dates", "naissance", "Portables", "Standard", "Courriels", "Comptes"}},
    {.name = "ScannedValuesBesideNames",
     .fixture = "rows-chromium.pdf",
     .scan = true,
     .values = {"LEROUX", "CARADEC", "0612345678", "0698765432"},
     .words = {"Dates", "naissance", "Portables", "Standard", "Courriels", "Comptes"}},
    {.name = "LineNumbersBesideText",
     .fixture = "numbered-chromium.pdf",
     .values = {"Vidal", "Nolwenn", "Dantec", "Lavandières", "Quéméner"},
     .words = {"audience", "tribunal", "témoin", "avocate", "convention", "versement"}},
    {.name = "ListingPrintedByEnscript",
     .fixture = "listing-enscript.pdf",
     .values = {"Nolwenn", "Dantec", "Lavandières", "ledantec", "Kervarec", "Tilleuls", "Moal",
                "Quéméner", "Kerlaouen", "Gall", "0298123456"},
     .words = {"Adresse", "Courriel", "Téléphone", "Permanence", "capitainerie"}},
    {.name = "ListingPrintedByWriter",
     .fixture = "listing-soffice.pdf",
     .values = {"Nolwenn", "Dantec", "Lavandières", "ledantec", "Kervarec", "Tilleuls", "Moal",
                "Quéméner", "Kerlaouen", "Gall", "0298123456"},
     .words = {"Adresse", "Courriel", "Téléphone", "Permanence", "capitainerie"}},
    {.name = "TablesWithoutBorders",
     .fixture = "tables-chromium.pdf",
     .values = {"Nolwenn", "Dantec", "Lavandières", "fournisseur", "Kervarec", "Moulin", "Quéméner",
                "Kerlaouen", "Kervella", "Mathieu", "Bihan", "Leclerc", "Guillou", "Liberté"},
     .words = {"Familles", "Accueil", "chambres", "Jardin", "Disponible", "Référents", "plaisance",
               "Quartiers"}},
    {.name = "SlideTableAndTextBoxes",
     .fixture = "slide-soffice.pdf",
     .values = {"Armelle", "Kervella", "Yannick", "Bihan", "Rozenn", "Guillou", "Soizic", "Goulven",
                "voirie.services"},
     .words = {"Conseil", "Centre-ville", "plaisance", "Quartiers", "adjointe", "techniques"}},
    {.name = "ThreeJustifiedColumns",
     .fixture = "columns3-chromium.pdf",
     .values = {"Armelle", "Kervella", "secretariat.college", "Erwan", "Bihan", "Trégouët",
                "Nolwenn", "Quéré", "02 99 45 67 12"},
     .words = {"principale", "professeur", "gestionnaire", "voyage", "linguistique"}},
    {.name = "OneRowTablesWithoutBorders",
     .fixture = "permanences-chromium.pdf",
     .values = {"Nolwenn", "Dantec", "06 12 47 80 31", "Lavandières", "Quimper", "Yannick", "Bihan",
                "02 98 64 17 30", "yannick.lebihan", "mairie-exemple", "Armelle", "Kervella",
                "07 51 36 82 47", "Église"},
     .words = {"Permanence", "bureau", "courriel", "associations", "comptes"}},
    {.name = "StreetsThatWrap",
     .fixture = "letter-chromium.pdf",
     .values = {"Gwenola", "Glycines", "35000", "Tanguy", "Général Leclerc", "56000", "Gaulle",
                "29200"},
     .words = {"soussignée", "Téléphone", "atteste", "professeur", "joindre"}},
    {.name = "GlyphByGlyphWithTabsForSpaces",
     .fixture = "classes-wkhtmltopdf.pdf",
     .values = {"Maëlle", "Roux", "02 98 45 12 30", "Lilas", "Kerhervé", "Tilleuls", "Bihan",
                "Kerlagatu", "Guillou", "Corentin", "Prigent", "ecole.kerfeunteun", "Goulven",
                "Frugy", "06 45 78 12 33", "Dantec", "Quéméner", "Kerbrat", "07 81 15 26 49"},
     .words = {"Lomig", "Tugdual", "Enora", "Responsable", "directrice", "absence", "musée",
               "Lundi", "Mardi", "Jeudi", "joignable"}},
    {.name = "TexAccentsDrawnApart",
     .fixture = "accents-pdflatex.pdf",
     .values = {"Gaëlle", "Pennec", "Noël", "Françoise", "Jérôme", "Maëlle", "Trégouët", "Iñaki",
                "Etxeberria", "Zdeňka", "Dvořáková", "Åke", "Lindström", "Châtaigniers", "Église",
                "06 12 47 80 31"},
     .words = {"succession", "décédé", "dossier", "notaire", "famille", "témoins", "Châteaulin",
               "salutations", "distinguées"}},
    // pdftotext drops the ligatures of these fonts: what it reads of each name is looked for.
    {.name = "TexBitmapFontLigatures",
     .fixture = "ligatures-pdflatex.pdf",
     .values = {"Yannick", "Jaré", "Katell", "Chauer", "Goulven", "Duot", "Soizic", "Kieer",
                "Tanguy", "Grion", "Rozenn", "Oret", "rue du Sti", "02 98 44 12 30",
                "02 97 21 63 05"},
     .words = {"Association", "membres", "président", "trésorière", "secrétaire", "bureau",
               "domicilié", "mars", "noz"}},
    // The form set again without leaders parts each label from its value by a line's end,
    // so that its birth date reads as a date of no kind, which is not treated by default.
    {.name = "TexDotLeaders",
     .fixture = "leaders-pdflatex.pdf",
     .values = {"Lilas", "06 71 23 45 98", "nolwenn.legall", "Erwan", "Tilleuls"},
     .words = {"usage", "naissance", "Prénoms", "Adresse", "Téléphone", "Courriel", "prévenir",
               "Fait", "servir"}},
    {.name = "TexHyphensAtLineEnds",
     .fixture = "hyphens-pdflatex.pdf",
     .values = {"Armelle Kerangal", "Gwendal", "Meur", "Yann", "Gall-Quéré", "KERANGAL",
                "GALL-QUÉRÉ"},
     .words = {"représente", "kermesse", "tombola", "rapporté", "trésorier", "présente", "parents",
               "bibliothèque"}},
    {.name = "PandocMinutesThroughLatex",
     .fixture = "minutes-pandoc-latex.pdf",
     .values = {"Stiff", "Chauffier", "Kieffer", "Goulven", "Guéhennec", "06 71 23 45 98",
                "goulven.leguehennec", "Griffon", "Tilleuls", "02 98 44 12 30", "07 62 18 44 05"},
     .words = minutes_words},
    // pdftotext reads the ligatures of this TrueType font as their own characters.
    {.name = "PandocMinutesThroughHtml",
     .fixture = "minutes-pandoc-html.pdf",
     .values = {"Stiﬀ", "Chauﬀier", "Kieﬀer", "Goulven", "Guéhennec", "06 71 23 45 98",
                "goulven.leguehennec", "Griﬀon", "Tilleuls", "02 98 44 12 30", "07 62 18 44 05"},
     .words = minutes_words},
    {.name = "ScannedTableWithBordersAsAPicture200",
     .fixture = "tenants-soffice.pdf",
     .scan = true,
     .dpi = 200,
     .picture_file = true,
     .values = tenants_values,
     .words = tenants_words},
    {.name = "ScannedTableWithBorders300",
     .fixture = "tenants-soffice.pdf",
     .scan = true,
     .dpi = 300,
     .values = tenants_values,
     .words = tenants_words},
    {.name = "ScannedTableWithBordersAskew200",
     .fixture = "tenants-soffice.pdf",
     .scan = true,
     .dpi = 200,
     .turned = 1,
     .values = tenants_values,
     .words = tenants_words},
    {.name = "NegativeAsAPicture300",
     .fixture = "scanned-letter-chromium.pdf",
     .scan = true,
     .dpi = 300,
     .negative = true,
     .picture_file = true,
     .words_when_masked = true,
     .values = letter_values,
     .words = letter_words},
    {.name = "Negative200",
     .fixture = "scanned-letter-chromium.pdf",
     .scan = true,
     .dpi = 200,
     .negative = true,
     .words_when_masked = true,
     .values = letter_values,
     .words = letter_words},
    {.name = "TeXTableOfRulesAboveAndBelowItsRows",
     .fixture = "booktabs-pdflatex.pdf",
     .values = {"Kergoat", "Commandant Charcot", "maelle.kergoat", "2 84 05 29 103", "Bihan",
                "Trois Frères", "goulven.lebihan", "Trégouët", "Liberté", "soizic.tregouet",
                "association-exemple", "2 91 03 35 238"},
     .words = {"Adhérent", "Adresse", "Courriel", "Cotisation", "cotisations", "trimestre",
               "plaisanciers"}},
    {.name = "SidebarFloatedBesideALetter",
     .fixture = "sidebar-weasyprint.pdf",
     .values = {"Solenn", "Tanguy-Le", "Roux", "02 40 35 71 28", "leroux", "exemple-conseil",
                "quai de la Fosse"},
     .words = {"interlocutrice", "Conseillère", "patrimoine", "Cabinet", "derniers", "prie",
               "domicile"}},
    {.name = "CardsWithRoundedBorders",
     .fixture = "cards-weasyprint.pdf",
     .values = {"Bris", "anne.lebris", "Kerdraon", "Guillou", "Morvan", "nolwenn.guillou", "Meur",
                "Kerlagatu", "Frugy"},
     .words = {"Secrétaire", "Comptable", "Assistante", "direction", "Archiviste", "secrétariat"}},
    {.name = "PandocPipeTable",
     .fixture = "pipe-table-pandoc.pdf",
     .values = {"Marie-Armelle", "Kerhervé", "Jean-Christophe", "Quéméner", "Rozenn", "Tanguy",
                "Tugdual", "Caradec", "02 98 95 14 22"},
     .words = {"Conseiller", "Mairie", "Maison", "associations", "Abeilles", "lundi", "vendredi"}},
    {.name = "TableWhoseCellsStandInTheMiddleOfTheirRows",
     .fixture = "centred-weasyprint.pdf",
     .values = {"Gwenaëlle", "Goff-Kerbrat", "Pierre-Yves", "Berre", "Annaïg", "Prigent-Morvan",
                "Corentin", "Saout"},
     .words = {"Référent", "Centre-ville", "Kerfeunteun", "Penhars", "Ergué-Armel", "Propreté",
               "Voirie"}},
    {.name = "TableWhosePaddedCellsWrapOverSeveralLines",
     .fixture = "padded-weasyprint.pdf",
     .values = {"Marie-Armelle", "Kerhervé-Le Gall", "Hortensias", "kerherve", "95 14 22",
                "Jean-Christophe", "Quéméner", "Moulin Vert", "jc.quemener", "Rozenn",
                "Floc'h-Tanguy", "Liberté", "lefloch", "Tugdual", "Caradec", "quai des Indes",
                "63 05"},
     .words = {"Référent", "Adresse", "Courriel", "Téléphone", "créneaux", "gymnase"}},
    {.name = "CssColumns",
     .fixture = "css-columns-weasyprint.pdf",
     .values = {"Katell", "Bihan", "katell.lebihan", "Ronan", "Kervella", "06 45 12 78 33",
                "ronan.kervella"},
     .words = {"présidente", "remercions", "trésorier", "assemblée", "prochain"}},
    {.name = "TextBoxBesideItsText",
     .fixture = "textbox-abiword.pdf",
     .values = {"Gaëlle", "Kerdraon", "06 21 45 87 36", "gaelle.kerdraon"},
     .words = {"Contact", "parents", "directrice", "motricité", "trottoir"}},
    {.name = "NumberAndDateStackedAtTheMargin",
     .fixture = "stacked-soffice.pdf",
     .values = {"Lucie", "Gourvennec", "rue de Siam"},
     .words = {"allocation", "Numéro", "dossier", "commission"}},
    {.name = "AddressesWrittenAgainInLinks",
     .fixture = "link-address-chromium.pdf",
     .values = {"Lénaïg", "Pennec", "Rue des Lilas", "Rue+des+Lilas", "Loïc", "Allée des Mouettes",
                "Allée%20des%20Mouettes"},
     .words = {"Convocation", "Plan", "Itinéraire", "cartes", "recherche", "registre"}},
    {.name = "TableOfHorizontalRulesWhoseCompoundFirstNamesWrap",
     .fixture = "hrules-soffice.pdf",
     .values = {"Marie-Christine", "Bras", "Hortensias", "Jean-Baptiste", "Kerhervé", "Moulin Vert",
                "Anne-Sophie", "Quéméner-Le Goff", "quai des Indes", "Pierre-Yves", "Guillou",
                "02 98 64 21 37"},
     .words = {"Membre", "Adresse", "Fonction", "Présidente", "Trésorier", "Secrétaire",
               "trimestre"}},
    {.name = "LandscapeSheetScaledToOnePage",
     .fixture = "dates-soffice.pdf",
     .values = {"Docteur Roux", "Motte-Brûlon", "Saint-Malo", "Mimosas", "Duchesse Anne",
                "02 99 31 47 58"},
     .words = {"Service", "Ressources", "Comptabilité", "Accueil", "Formation", "médicale"}},
    {.name = "FootnotesWhoseEmailsAreCutAfterTheirHyphen",
     .fixture = "footnote-soffice.pdf",
     .values = {"soazig.le-", "mairie-exemple", "02 98 44 12 30", "Gwenola", "Corre", "gwenola.le-",
                "Quiniou", "justice-exemple"},
     .words = {"voisinage", "juriste", "succession", "registres", "guichet", "foraines"}},
    {.name = "GroffTableWithEveryCellBoxed",
     .fixture = "allbox-groff.pdf",
     .values = {"Rozenn", "Cam-Kerjean", "Trois Frères", "rozenn.lecam", "Jézéquel-Quéméner",
                "erwan.jezequel", "Annaïg", "Moigne", "Kerlagatu", "Goulwen", "Pennec-Kerbrat",
                "goulwen.pennec"},
     .words = {"Registre", "Bénévole", "Adresse", "Courriel", "festival", "absence"},
     // The page reader leaves two streets untreated (export_second_reading_test.cpp).
     .refused = "Non écrit : la vérification a trouvé des données encore présentes. Données "
                "concernées : Adresse postale."},
    {.name = "TwoJustifiedColumnsWhoseNamesAreCutAtTheirHyphen",
     .fixture = "twocol-soffice.pdf",
     .values = {"Jean-Baptiste", "Kerhervé", "Marie-Armelle", "Floc'h", "Pierre-Yves", "Berre",
                "Anne-Sophie", "Kervella-Tanguy", "Yves-Marie"},
     .words = {"adjoint", "scolaires", "trésorière", "syndicat", "titulaire", "suppléant"}},
    {.name = "ListingWhoseTitledNamesAndEmailsGoOnInTheirColumn",
     .fixture = "contacts-enscript.pdf",
     .values = {"Marie-Christine", "Bras", "Hortensias", "marie-christine", "lebras",
                "Jean-Baptiste", "Kerhervé", "jb.kerherve", "Anne-Sophie", "Quéméner", "annesophie",
                "Yves", "Goff", "yves.legoff", "0612457801"},
     .words = {"Moniteur", "Adresse", "Courriel", "Portable", "joignables"}},
    {.name = "JustifiedCellsAndEmailsCutAfterTheirDot",
     .fixture = "scanned-contacts-chromium.pdf",
     .values = {"Armelle", "Kervella", "armelle.kermarrec", "Goulven", "goulven.tanguy", "Rozenn",
                "Guillou", "rozenn.guillou", "Soizic", "Moal", "soizic.lemoal"},
     .words = {"Correspondant", "déléguée", "syndical", "trésorière", "Douarnenez", "Landerneau",
               "Morlaix"}},
    {.name = "ScannedJustifiedCellsAndEmailsCutAfterTheirDot",
     .fixture = "scanned-contacts-chromium.pdf",
     .scan = true,
     .values = {"Armelle", "Kervella", "kermarrec", "Goulven", "Rozenn", "Guillou", "Soizic",
                "Moal"},
     .words = {"Correspondant", "trésorière", "Douarnenez", "Landerneau", "Morlaix"}},
    {.name = "ScannedJustifiedCellsAndEmailsCutAfterTheirDotAsAPicture300",
     .fixture = "scanned-contacts-chromium.pdf",
     .scan = true,
     .dpi = 300,
     .picture_file = true,
     .values = {"Armelle", "Kervella", "kermarrec", "Goulven", "Rozenn", "Guillou", "Soizic",
                "Moal"},
     .words = {"Correspondant", "trésorière", "Douarnenez", "Landerneau", "Morlaix"}},
    {.name = "ScannedTableWithBorders200",
     .fixture = "tenants-soffice.pdf",
     .scan = true,
     .dpi = 200,
     .values = tenants_values,
     .words = tenants_words},
    {.name = "ScannedTableWithBordersAsAPicture300",
     .fixture = "tenants-soffice.pdf",
     .scan = true,
     .dpi = 300,
     .picture_file = true,
     .values = tenants_values,
     .words = tenants_words},
};

// Adds no state of its own: what a test needs is built in its body, so the rows can run alone or
// in any order.
class LaidOutExport : public ::testing::TestWithParam<ExportedPage> {};

// Makes the input once, then for each mode exports it, checks how the export answered, reads the
// copy back and searches it. The two searches need each other: an empty page would satisfy the one
// for values, and an untouched copy the one for words. The order matters too, as the output can
// only be opened once the export is known to have produced one.
TEST_P(LaidOutExport, BothModesLeaveNoValueAndKeepEveryOrdinaryWord) {
  const ExportedPage& page = GetParam();
  // Made before the loop, so both modes work on the very same bytes and a difference between them
  // comes from the export.
  const std::string bytes = input_of(page);
  // Catches a fixture that could not be read as well as a picture that could not be encoded.
  ASSERT_FALSE(bytes.empty()) << page.fixture;
  // The extension has to follow picture_file, the same flag by which input_of chose the format of
  // the bytes and read_back will choose the reader.
  const std::string name = page.picture_file ? "page.png" : "page.pdf";
  for (const document::ExportMode mode :
       {document::ExportMode::masquer, document::ExportMode::pseudonymiser}) {
    // Names the mode in each failure below, as both run inside one test.
    SCOPED_TRACE(mode == document::ExportMode::masquer ? "masquer" : "pseudonymiser");
    // A new folder for each mode, because the export writes into the folder that holds its source:
    // the second run must not meet the copy left by the first.
    const TempFolder dir;
    const fs::path path = dir.write(name, bytes);
    // Also new for each mode, so that nothing kept from the masked export can influence the
    // pseudonymised one.
    PseudonymState state;
    // Filled in by process_batch_file, which takes it by reference. Its status, message and output
    // are read below.
    Item item{.source = path.string(), .name = name};
    // The export answers twice, by this result and by the item, and the test checks that they
    // agree: an error goes with a refused status and no output, a success with a status of ok or
    // a_relire and an output.
    const Result<std::vector<table::Correspondence>> correspondences =
        process_batch_file(shared_engine(), path, dir.path(), mode, {}, state, item);
    // For a page whose export must be turned down. The refusal is expected in both modes.
    if (page.refused) {
      EXPECT_EQ(item.status, BatchStatus::refuse);
      // Must stop the test, since the next line reads the error, which exists only when the result
      // holds no value.
      ASSERT_FALSE(correspondences);
      // The whole message is compared, with the kinds of data it names, so rewording it in the
      // library means changing the row as well.
      EXPECT_EQ(correspondences.error(), page.refused);
      // A refusal must not point to a file, even one that was partly made.
      EXPECT_FALSE(item.output);
      // Goes on to the other mode; there is no copy here to read back.
      continue;
    }
    // Ends the whole test, so when masking fails the pseudonymised export is not tried in that
    // run.
    ASSERT_TRUE(correspondences) << correspondences.error();
    // A scan is never expected to come out as plain ok. From the same table-chromium.pdf,
    // TablesWithNarrowColumns must end as ok and ScannedTable as a_relire.
    EXPECT_EQ(item.status, page.scan ? BatchStatus::a_relire : BatchStatus::ok) << item.message;
    // Guards the dereference below.
    ASSERT_TRUE(item.output);

    // Opens the file the item names rather than a name worked out here, so the rules for naming
    // outputs can change without touching this test.
    const std::string read = read_back(pdf::testing::read_file(*item.output), page);
    // Needed before the search for values: with no text at all, each of them would count as gone.
    // An outside reader that is absent or fails ends here.
    ASSERT_FALSE(read.empty());
    // The checks in both loops do not stop the test, so one run lists all that was left and all
    // that was lost.
    for (const std::string& value : page.values) {
      // Both sides are folded alike, or the search would miss what it looks for. "02 98 55"
      // becomes 029855 and is found whether the reader put spaces, a line end or nothing between
      // the digits.
      EXPECT_EQ(read.find(text::match_key(value)), std::string::npos)
          << value << " is left in " << read;
    }
    // Skips only the words: the values of the pseudonymised copy have been checked just above.
    if (page.words_when_masked && mode != document::ExportMode::masquer) continue;
    for (const std::string& word : page.words) {
      // The message carries the whole folded reading, which shows whether the word is gone or was
      // merely misread by a letter.
      EXPECT_NE(read.find(text::match_key(word)), std::string::npos)
          << word << " is lost from " << read;
    }
  }
}

// Registers one test for each row, so adding a page takes a new row and no other change.
INSTANTIATE_TEST_SUITE_P(Pages, LaidOutExport, ::testing::ValuesIn(exported_pages),
                         [](const ::testing::TestParamInfo<ExportedPage>& param) {
                           // Uses the row's name in place of GoogleTest's running number, so a
                           // filter that picks one page still picks it after rows are added or
                           // moved.
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace zephane::exporting
