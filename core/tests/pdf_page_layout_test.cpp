// Pages laid out as users' programs print them, read by the text layer and, scanned, by OCR:
// each value is found whole, and no word of the next line or of the cell beside it is in any
// detection. The fixtures in fixtures/layout/ were made once from the files beside them:
//   chromium --headless --no-pdf-header-footer --print-to-pdf=blocks-chromium.pdf blocks.html
//   (the same for table, columns, rows, numbered, form, tables, columns3, letter, volunteers,
//   patients and permanences .html)
//   soffice --headless --convert-to pdf table.fodt          (renamed table-soffice.pdf)
//   (the same for tenants, mandates and employee .fodt, staff.fods, slide and committee .fodp)
//   iconv -f utf-8 -t latin1 listing.txt | enscript -B -q --encoding=latin1 -f Courier10 -o - |
//     ps2pdf - listing-enscript.pdf
//   soffice --headless --convert-to pdf listing.txt        (renamed listing-soffice.pdf)
//   wkhtmltopdf -q classes.html classes-wkhtmltopdf.pdf    (wkhtmltopdf 0.12.6)
//   pdflatex -jobname=leaders-pdflatex leaders.tex
//   (the same for accents, ligatures and hyphens .tex; TeX Live 2022 without cm-super)
//   pandoc minutes.md -o minutes-pandoc-latex.pdf
//   pandoc minutes.md -s --pdf-engine=wkhtmltopdf -o minutes-pandoc-html.pdf
// blocks.html ends its lines with <br> and holds a list and a signature block; table.html and
// table.fodt are directories whose narrow columns wrap names and e-mails (at the "@", inside
// the domain, at a hyphen of it), with two cells of a row side by side below; columns.html is
// a justified column that hyphenates a surname beside a narrow column of contacts. rows.html
// holds tables without rules of names beside dates, telephones with and without spaces,
// e-mails, IBANs and postcodes, right- and left-aligned, some with a rule under each row;
// numbered.html a justified text with its lines' numbers in the margin; form.html a form's
// choices and boxes; listing.txt a directory aligned by spaces whose cells go on in their
// own column; tables.html tables without borders, with zebra rows or with rules between rows
// only, whose cells wrap; slide.fodp a slide with a table beside two text boxes; columns3.html
// three justified, hyphenated columns with rules, whose paragraphs go on from one column to
// the next; letter.html paragraphs whose streets wrap after their type or their article;
// permanences.html tables without borders of a single row whose last cell wraps, one with a
// paragraph right under it.
// The printers that make words from their glyphs' places: classes.html, a class list and a
// letter that wkhtmltopdf draws glyph by glyph, its spaces mapped to tabs; leaders.tex, a form
// whose labels and values are parted by dot leaders; accents.tex, a letter in TeX's OT1
// encoding, whose accents are glyphs of their own drawn over their letters; ligatures.tex, a
// list in T1 drawn in bitmap fonts whose ligatures carry no character; hyphens.tex, names cut
// at a line's end by TeX's hyphenation, at their own hyphen and at the foot of a column;
// minutes.md, minutes with a table, through LaTeX and through HTML.
// The tables with drawn borders wrap each value over two to four lines of its cell: in
// tenants.fodt (scanned_layout_test.cpp says more); in mandates.fodt, a Writer table over two
// pages whose header row is repeated, with cells merged down a column and across a row; in
// staff.fods, a Calc sheet whose borders run under the last line of each cell; in
// volunteers.html, collapsed borders with padding, each cell's text in the middle of a row as
// tall as its tallest cell; in patients.html, borders around the table and between its
// columns only; in committee.fodp, an Impress table; in employee.fodt, a form of label cells
// beside value cells. The scans are the pages as pdftoppm draws them.
// Pages of other producers, made once in the same way:
//   pdflatex booktabs.tex                                  (renamed booktabs-pdflatex.pdf)
//   weasyprint sidebar.html sidebar-weasyprint.pdf         (the same for cards, css-columns,
//   padded)
//   pandoc pipe-table.md -o pipe-table-pandoc.pdf --pdf-engine=pdflatex
//   pandoc centred.md -s -o centred-weasyprint.pdf --pdf-engine=weasyprint --css centred.css
//   abiword --to=pdf textbox.abw -o textbox-abiword.pdf
//   soffice --headless --convert-to pdf stacked.fodt       (renamed stacked-soffice.pdf; the
//   same for hrules, footnote and twocol .fodt and dates.fods)
//   chromium --headless --no-pdf-header-footer --print-to-pdf=link-address-chromium.pdf
//     link-address.html                                    (the same for scanned-contacts)
//   groff -t -ms -Kutf8 -Tps allbox.ms | ps2pdf - allbox-groff.pdf
//   iconv -f utf-8 -t latin1 contacts.txt | enscript -B -q --encoding=latin1 -f Courier10 -o - |
//     ps2pdf - contacts-enscript.pdf
// booktabs.tex is a TeX table in a sans-serif face with rules above and below its rows only,
// whose cells wrap; sidebar.html a letter whose sidebar floats beside its body; cards.html
// cards laid out side by side with rounded borders; pipe-table.md and centred.md tables
// whose titled names wrap in their cells, the second's cells centred in their rows;
// padded.html a table without side rules whose padded cells wrap over two to four lines;
// css-columns.html and textbox.abw text in columns and beside a text box; stacked.fodt a
// form whose number and date stand right-aligned one under the other in Times 14 pt;
// link-address.html addresses written again in links, with "+" and "%20" between their
// words; hrules.fodt a table with horizontal rules only whose titled compound first names
// wrap; dates.fods a landscape sheet scaled to one page whose dates wrap in their cells;
// footnote.fodt footnotes whose e-mails are cut after their own hyphen; allbox.ms a groff
// table with every cell boxed; twocol.fodt two justified columns whose names are cut at
// their hyphen; contacts.txt a listing aligned by spaces whose titled names and e-mails go
// on in their column; scanned-contacts.html a table whose justified cells stretch their
// spaces and whose e-mails wrap after their dot.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scan_test_support.h"
#include "zephane/intake/intake.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using testing::read_file;
using testing::shared_engine;

std::string layout_fixture(const std::string& name) {
  return read_file(std::filesystem::path(ZEPHANE_FIXTURES) / "layout" / name);
}

struct LaidOutPage {
  const char* name;
  const char* fixture;
  int dpi = 0;                      // of its scan; 0 for the page as it is
  std::vector<std::string> values;  // each the whole text of a detection
  std::vector<std::string> words;   // words of the lines and cells beside them: in none
};

std::string listed(const document::Analysis& analysis) {
  std::string out;
  for (const document::Detection& d : analysis.detections) out += "[" + d.text + "]\n";
  return out;
}

// The values of minutes.md, in its running text and in its table, and the words beside them.
const std::vector<std::string> minutes_values = {"5 rue du Stiff 29200 Brest",
                                                 "Katell Chauffier",
                                                 "Yannick Kieffer",
                                                 "Goulven Le Guéhennec",
                                                 "06 71 23 45 98",
                                                 "goulven.leguehennec@exemple.fr",
                                                 "Soizic Griffon",
                                                 "3 allée des Tilleuls 29200 Brest",
                                                 "02 98 44 12 30",
                                                 "07 62 18 44 05"};
const std::vector<std::string> minutes_words = {"Elle",      "trésorière", "président",
                                                "joignable", "domiciliée", "secrétaire",
                                                "affiches",  "Fonction"};

// Names and e-mails of the two directories, and the words of the cells and lines after them.
const std::vector<std::string> directory_values = {"Marie-Christine Le Bras",
                                                   "mc.lebras@hopital-morlaix.fr",
                                                   "Annick Le Floch-Prigent",
                                                   "Goulven Tanguy",
                                                   "Hugo Lenoir",
                                                   "Soizic Riou"};
const std::vector<std::string> directory_words = {
    "Cardiologie", "intensifs", "Direction", "ressources", "Accueil",  "Quimper",
    "Brest",       "le 2",      "Présente",  "Remplace",   "Joignable"};

// The names and values of rows.html, and those the scan of it reads ("exemple" reads
// "exembple" in two e-mails).
const std::vector<std::string> row_values = {"Paul LEROUX",
                                             "04/06/1981",
                                             "Anne VIDAL",
                                             "19/10/1973",
                                             "Yves CARADEC",
                                             "02/03/1990",
                                             "Rozenn TANGUY",
                                             "27/11/1965",
                                             "Loïc BERNARD",
                                             "11/08/1988",
                                             "Sophie GUÉGAN",
                                             "30/01/1979",
                                             "Hervé QUINIOU",
                                             "0612345678",
                                             "Katell MORVAN",
                                             "0698765432",
                                             "Alain PRIGENT",
                                             "0745127788",
                                             "Claire JAOUEN",
                                             "02 98 44 12 30",
                                             "Denis LE GOFF",
                                             "02 97 21 63 05",
                                             "Laure PERON",
                                             "laure.peron@exemple.fr",
                                             "Tanguy RIOU",
                                             "tanguy.riou@exemple.fr",
                                             "FR76 3000 6000 0112 3456 7890 189",
                                             "FR56 1010 7001 1800 0123 4567 891"};
// Words of the lines and cells beside the values of each fixture read in several ways.
const std::vector<std::string> row_words = {"Portables", "Standard", "Courriels", "Comptes",
                                            "Communes"};
const std::vector<std::string> numbered_words = {"audience", "greffier", "témoin", "avocate",
                                                 "convention"};
const std::vector<std::string> staff_words = {"Salarié", "Service",   "Paie",
                                              "Accueil", "Direction", "Ressources"};

std::vector<std::string> with(std::vector<std::string> values,
                              const std::vector<std::string>& more) {
  values.insert(values.end(), more.begin(), more.end());
  return values;
}

// As OCR reads their scans: at 200 dpi, one telephone's groups and "exemple" read otherwise.
const std::vector<std::string> scanned_row_values_read_alike = {
    "Paul LEROUX",
    "04/06/1981",
    "Anne VIDAL",
    "19/10/1973",
    "Yves CARADEC",
    "02/03/1990",
    "Rozenn TANGUY",
    "27/11/1965",
    "Hervé QUINIOU",
    "0612345678",
    "Katell MORVAN",
    "0698765432",
    "Claire JAOUEN",
    "02 98 44 12 30",
    "Denis LE GOFF",
    "laure.peron@exemple.fr",
    "FR76 3000 6000 0112 3456 7890 189"};
const std::vector<std::string> scanned_row_values =
    with(scanned_row_values_read_alike, {"02 97 21 63 05", "tanguy.riou@exemple.fr"});
const std::vector<std::string> scanned_row_values_200 =
    with(scanned_row_values_read_alike, {"0297 2163 05", "tanguy.riou@exembple.fr"});
const std::vector<std::string> numbered_values = {"Catherine Le Floc'h",
                                                  "Jean-Yves Moal",
                                                  "Claire Vidal",
                                                  "Nolwenn Le Dantec",
                                                  "7 impasse des Lavandières 29000 Quimper",
                                                  "Erwan Quéméner",
                                                  "12 mai 1978"};
const std::vector<std::string> listing_values = {"Nolwenn Le Dantec",
                                                 "7 impasse des Lavandières",
                                                 "nolwenn.ledantec@exemple.fr",
                                                 "0298123456",
                                                 "Paul Kervarec",
                                                 "paul.kervarec@orange.fr",
                                                 "0612345678",
                                                 "Soizic Le Moal",
                                                 "3 allée des Tilleuls",
                                                 "soizic.lemoal@fournisseur-exemple.fr",
                                                 "Gwendal Quéméner",
                                                 "18 chemin de Kerlaouen",
                                                 "gwendal.quemener@exemple.bzh",
                                                 "Armelle Le Gall",
                                                 "armelle.legall@free.fr"};

// Tables with drawn borders whose cells wrap, from other producers and in other shapes.
const std::vector<std::string> mandate_values = {"Maëlys Kerdraon-Le Roux",
                                                 "14 rue des Hortensias 29000 Quimper",
                                                 "02 98 64 21 37",
                                                 "maelys.kerdraon@exemple.fr",
                                                 "FR76 1600 6210 1100 4123 4567 882",
                                                 "Tugdual Le Meur",
                                                 "3 allée du Moulin Vert 29120 Pont-l'Abbé",
                                                 "Gurvan Tanguy-Kerléo",
                                                 "gurvan.tanguy@laposte.net",
                                                 "Solenn Prigent",
                                                 "5 quai des Indes 56100 Lorient",
                                                 "42 rue du Port de Saint-Goustan 56400 Auray",
                                                 "FR76 1751 5900 0008 0123 4567 849",
                                                 "Katell Le Bihan",
                                                 "katell.lebihan@free.fr",
                                                 "Aziliz Le Gall",
                                                 "17 rue Jean Macé 29200 Brest",
                                                 "Tristan Le Saout",
                                                 "Gwenola Caradec-Riou",
                                                 "gwenola.caradec@orange.fr",
                                                 "4 allée des Chardonnerets 29410 Pleyber-Christ",
                                                 "loic.quere@exemple.bzh",
                                                 "Youenn Le Floch",
                                                 "2 impasse du Moulin Neuf 29930 Pont-Aven",
                                                 "FR76 1790 6000 3200 0123 4567 872"};
const std::vector<std::string> staff_values = {"Clémence Le Borgne-Tallec",
                                               "12 rue du Docteur Roux 35000 Rennes",
                                               "02 99 31 47 58",
                                               "FR76 3000 2005 5000 0012 3456 783",
                                               "Jean-Marc Huchet",
                                               "4 square de la Motte-Brûlon 35700 Rennes",
                                               "06 37 52 18 94",
                                               "jeanmarc.huchet@orange.fr",
                                               "31 boulevard de la Duchesse Anne 35700 Rennes",
                                               "7 allée des Mimosas 35510 Cesson-Sévigné",
                                               "Servane Lemoine",
                                               "19 rue de Saint-Malo 35000 Rennes",
                                               "FR76 1333 5003 0108 7654 3210 980"};
// And as OCR reads their scans ("exemple" reads "exembple" in some e-mails).
const std::vector<std::string> scanned_staff_values = {
    "Clémence Le Borgne-Tallec",
    "12 rue du Docteur Roux 35000 Rennes",
    "02 99 31 47 58",
    "FR76 3000 2005 5000 0012 3456 783",
    "Jean-Marc Huchet",
    "06 37 52 18 94",
    "jeanmarc.huchet@orange.fr",
    "31 boulevard de la Duchesse Anne 35700 Rennes",
    "7 allée des Mimosas 35510 Cesson-Sévigné",
    "Servane Lemoine",
    "19 rue de Saint-Malo 35000 Rennes",
    "FR76 1333 5003 0108 7654 3210 980"};
const std::vector<std::string> volunteer_values = {"Rozenn Le Cam-Kerjean",
                                                   "12 rue des Trois Frères Le Roy 29000 Quimper",
                                                   "02 98 53 71 26",
                                                   "rozenn.lecam@exemple.fr",
                                                   "FR76 3007 6029 1234 5678 9012 337",
                                                   "Erwan Jézéquel",
                                                   "5 rue Laënnec 29000 Quimper",
                                                   "erwan.jezequel@orange.fr",
                                                   "Annaïg Le Moigne",
                                                   "27 chemin de Kerlagatu 29000 Quimper",
                                                   "annaig.lemoigne@exemple.bzh",
                                                   "Goulwen Pennec",
                                                   "3 place Saint-Corentin 29000 Quimper",
                                                   "goulwen.pennec@free.fr",
                                                   "FR76 1670 5090 1798 7654 3210 152"};
const std::vector<std::string> patient_values = {"Jacqueline Le Roux-Kerbrat",
                                                 "14/03/1942",
                                                 "8 rue du Général de Gaulle 22300 Lannion",
                                                 "02 96 37 42 18",
                                                 "FR76 1020 7000 1212 3456 7890 130",
                                                 "Albert Le Guével",
                                                 "15 chemin de Crec'h Guégan 22300 Lannion",
                                                 "06 72 15 48 93",
                                                 "2 allée des Bruyères 22700 Perros-Guirec",
                                                 "FR76 1310 6005 0020 0012 3456 707",
                                                 "Yves-Marie Le Gall",
                                                 "41 route de Trégastel 22730 Trégastel"};
const std::vector<std::string> committee_values = {
    "Gwladys Le Bourhis-Morvan",
    "16 rue de la Fontaine Saint-Jean 29170 Fouesnant",
    "02 98 56 14 73",
    "gwladys.lebourhis@exemple.fr",
    "Tanguy Le Berre",
    "2 chemin de Kerambigorn 29170 Fouesnant",
    "06 33 48 27 91",
    "tanguy.leberre@orange.fr",
    "Maïwenn Guillerm",
    "9 route de Beg-Meil 29170 Fouesnant",
    "maiwenn.guillerm@exemple.bzh"};
const std::vector<std::string> employee_values = {"Bleuenn Kerautret-Le Lann",
                                                  "23/05/1984",
                                                  "22 rue du Commandant Charcot 29200 Brest",
                                                  "06 58 27 41 96",
                                                  "bleuenn.kerautret@exemple.fr",
                                                  "FR76 3004 7145 8900 0200 1234 555",
                                                  "2 84 05 29 103 027 45",
                                                  "Gaël Kerautret",
                                                  "14 venelle des Capucins 29200 Brest",
                                                  "02 98 44 63 17"};

// The names and e-mails of a table of justified cells, and as OCR reads their scans at 150,
// 200 and 300 dpi ("exemple" reads "exembple" in some e-mails).
const std::vector<std::string> scanned_contact_values = {
    "Armelle Kervella", "Goulven Tanguy", "Rozenn Guillou", "rozenn.guillou@exemple.bzh",
    "Soizic Le Moal"};
const std::vector<std::string> contact_words = {"déléguée", "syndical", "trésorière",
                                                "Quimper",  "Morlaix",  "Brest"};

const LaidOutPage laid_out_pages[] = {
    {.name = "LinesEndedByBreaks",
     .fixture = "blocks-chromium.pdf",
     .values = {"Agnès Morel", "Claire Vidal", "Bertrand Le Guen", "Nolwenn Guillou",
                "Yannick Caradec", "Tristan Pellen"},
     .words = {"Direction", "Accueil", "Passage", "Relecture", "Archivage", "Responsable",
               "domicilié"}},
    {.name = "ChromiumTable",
     .fixture = "table-chromium.pdf",
     .values =
         with(directory_values,
              {"yann.kerleroux@finistere-habitat.fr", "gwen.pouliquen@ouestavocats.fr",
               "soazig.le-meur@mairie-brest.bzh", "Jean-Baptiste Kerhervé", "Erwan Quéméner"}),
     .words = with(directory_words, {"Pneumologie", "Consultations"})},
    {.name = "WriterTable",
     .fixture = "table-soffice.pdf",
     .values = with(directory_values, {"annick.lefloch@chubrest.fr",
                                       "goulven.tanguy@cliniquepasteur.bzh", "Erwan Quéméner"}),
     .words = directory_words},
    {.name = "WriterTableWithBorders",
     .fixture = "tenants-soffice.pdf",
     .values = {"Nolwenn Le Dantec", "7 impasse des Lavandières 29000 Quimper", "02 98 55 41 17",
                "FR76 3000 4028 3700 0100 0945 313", "Yannick Guillou",
                "18 rue Jean Jaurès 56100 Lorient", "06 12 47 80 31",
                "FR76 1027 8360 1900 0211 7860 531", "Armelle Kervella",
                "41 boulevard de la Liberté 35000 Rennes", "07 81 15 26 49",
                "FR76 1450 5000 1104 0811 7121 736", "Paul Roux", "3 rue Vauban"},
     .words = {"Adresse", "Téléphone", "IBAN", "Locataire", "Garant", "Caution", "néant",
               "attente"}},
    {.name = "WriterTableWithMergedCellsOverTwoPages",
     .fixture = "mandates-soffice.pdf",
     .values = mandate_values,
     .words = {"Agence", "Mandant", "Archives", "Dossier", "Registre", "IBAN"}},
    {.name = "CalcSheetWithBorders",
     .fixture = "staff-soffice.pdf",
     .values = staff_values,
     .words = staff_words},
    {.name = "ScannedCalcSheetWithBorders",
     .fixture = "staff-soffice.pdf",
     .dpi = 200,
     .values = scanned_staff_values,
     .words = staff_words},
    {.name = "ChromiumCollapsedBordersAndCellsOfEachHeight",
     .fixture = "volunteers-chromium.pdf",
     .values = volunteer_values,
     .words = {"Bénévole", "samedi", "juillet", "semaine", "dimanche", "remboursements"}},
    {.name = "ChromiumOuterBordersAndVerticalRules",
     .fixture = "patients-chromium.pdf",
     .values = patient_values,
     .words = {"Patient", "Pansement", "Injection", "Surveillance", "Soins"}},
    {.name = "ImpressTableWithBorders",
     .fixture = "committee-soffice.pdf",
     .values = committee_values,
     .words = {"Responsable", "Buvette", "artifice", "Fest-noz", "Mission"}},
    {.name = "WriterFormOfLabelsBesideValues",
     .fixture = "employee-soffice.pdf",
     .values = employee_values,
     .words = {"Nom et", "prénom", "naissance", "Landerneau", "Courriel", "sécurité", "prévenir"}},
    {.name = "TwoColumns",
     .fixture = "columns-chromium.pdf",
     .values = {"Anne-Laure Kerbrat-Delahaye", "Gaëlle Trégouët", "Ronan Le Cornec",
                "ronan.lecornec@avocats-quimper.fr", "contact.mediation@famille29.fr"},
     .words = {"médiatrice", ", qui", "associé", "Écrire", "secrétariat"}},
    {.name = "ScannedChromiumTable",
     .fixture = "table-chromium.pdf",
     .dpi = 150,
     .values =
         with(directory_values,
              {"yann.kerleroux@finistere-habitat.fr", "gwen.pouliquen@ouestavocats.fr",
               "soazig.le-meur@mairie-brest.bzh", "Jean-Baptiste Kerhervé", "Erwan Quéméner"}),
     .words = with(directory_words, {"Pneumologie", "Consultations"})},
    {.name = "ScannedWriterTable",
     .fixture = "table-soffice.pdf",
     .dpi = 150,
     .values = with(directory_values, {"annick.lefloch@chubrest.fr",
                                       "goulven.tanguy@cliniquepasteur.bzh", "Erwan Quéméner"}),
     .words = directory_words},
    {.name = "ValuesBesideNames",
     .fixture = "rows-chromium.pdf",
     .values = row_values,
     .words = row_words},
    {.name = "ScannedValuesBesideNames",
     .fixture = "rows-chromium.pdf",
     .dpi = 150,
     .values = scanned_row_values,
     .words = row_words},
    {.name = "ScannedValuesBesideNames200",
     .fixture = "rows-chromium.pdf",
     .dpi = 200,
     .values = scanned_row_values_200,
     .words = row_words},
    {.name = "ScannedValuesBesideNames300",
     .fixture = "rows-chromium.pdf",
     .dpi = 300,
     .values = scanned_row_values,
     .words = row_words},
    {.name = "LineNumbersBesideText",
     .fixture = "numbered-chromium.pdf",
     .values = numbered_values,
     .words = numbered_words},
    {.name = "ScannedLineNumbersBesideText",
     .fixture = "numbered-chromium.pdf",
     .dpi = 150,
     .values = numbered_values,
     .words = numbered_words},
    {.name = "ScannedLineNumbersBesideText200",
     .fixture = "numbered-chromium.pdf",
     .dpi = 200,
     .values = numbered_values,
     .words = numbered_words},
    {.name = "ScannedLineNumbersBesideText300",
     .fixture = "numbered-chromium.pdf",
     .dpi = 300,
     .values = numbered_values,
     .words = numbered_words},
    {.name = "FormChoices",
     .fixture = "form-chromium.pdf",
     .values = {"Rozenn Kerbrat", "0698765432", "rozenn.kerbrat@exemple.fr"},
     .words = {"r1-a", "r1-b", "r1-c", "lundi", "Régime"}},
    {.name = "ListingPrintedByEnscript",
     .fixture = "listing-enscript.pdf",
     .values = listing_values,
     .words = {"Adresse", "Courriel", "Téléphone", "Permanence"}},
    {.name = "ListingPrintedByWriter",
     .fixture = "listing-soffice.pdf",
     .values = listing_values,
     .words = {"Adresse", "Courriel", "Téléphone", "Permanence"}},
    {.name = "TablesWithoutBorders",
     .fixture = "tables-chromium.pdf",
     .values = {"Nolwenn Le Dantec", "7 impasse des Lavandières", "nolwenn.ledantec@fournisseur.fr",
                "Paul Kervarec", "paul.kervarec@orange.fr", "3 allée des Tilleuls du Moulin",
                "soizic.lemoal@exemple.bzh", "Gwendal Quéméner", "18 chemin de Kerlaouen",
                "gwendal.quemener@exemple.bzh", "Armelle Kervella-Le Goff",
                "5 place de l'Église Saint-Mathieu", "armelle.kervella@mairie-exemple.fr",
                "Yannick Le Bihan", "9 rue du Général Leclerc", "yannick.lebihan@exemple.fr",
                "Rozenn Guillou", "22 boulevard de la Liberté",
                "rozenn.guillou@association-exemple.org"},
     .words = {"Accueil", "chambres", "Jardin", "Disponible", "Centre-ville", "plaisance",
               "Quartiers"}},
    {.name = "SlideTableAndTextBoxes",
     .fixture = "slide-soffice.pdf",
     .values = {"Armelle Kervella", "a.kervella@free.fr", "Yannick Le Bihan",
                "yannick.lebihan@orange.fr", "Rozenn Guillou", "rozenn@mairie-exemple.fr",
                "Soizic Trégouët", "Goulven Tanguy", "voirie.services@mairie-exemple.fr"},
     .words = {"Centre-ville", "plaisance", "Quartiers", "adjointe", "techniques"}},
    {.name = "ThreeJustifiedColumns",
     .fixture = "columns3-chromium.pdf",
     .values = {"Armelle Kervella-Le Goff", "secretariat.college-annedebretagne@ac-rennes.fr",
                "Erwan Le Bihan", "Soizic Trégouët-Lamour", "Nolwenn Quéré", "02 99 45 67 12",
                "gestion.college-annedebretagne@ac-rennes.fr"},
     .words = {"principale", "professeur", "gestionnaire", "voyage"}},
    {.name = "OneRowTablesWithoutBorders",
     .fixture = "permanences-chromium.pdf",
     .values = {"Nolwenn Le Dantec", "06 12 47 80 31", "7 impasse des Lavandières 29000 Quimper",
                "Yannick Le Bihan", "02 98 64 17 30", "yannick.lebihan@mairie-exemple.fr",
                "Armelle Kervella", "07 51 36 82 47", "5 place de l'Église 29000 Quimper"},
     .words = {"Permanence", "bureau", "courriel", "associations", "comptes"}},
    {.name = "StreetsThatWrap",
     .fixture = "letter-chromium.pdf",
     .values = {"Gwenola Le Corre", "12 rue des Glycines 35000 Rennes", "06 45 78 12 33",
                "Tanguy Le Corre", "9 rue du Général Leclerc 56000 Vannes", "Alan Le Bris",
                "4 rue Général de Gaulle 29200 Brest", "02 98 33 44 55"},
     .words = {"Téléphone", "professeur", "joindre"}},
    {.name = "GlyphByGlyphWithTabsForSpaces",
     .fixture = "classes-wkhtmltopdf.pdf",
     .values = {"14 rue de Kerfeunteun 29000 Quimper",
                "Maëlle Le Roux",
                "02 98 45 12 30",
                "8 rue des Lilas 29000 Quimper",
                "Ronan Kerhervé",
                "06 71 23 45 98",
                "3 allée des Tilleuls 29000 Quimper",
                "Soizic Le Bihan",
                "07 62 18 44 05",
                "27 chemin de Kerlagatu 29000 Quimper",
                "Yannick Guillou",
                "02 98 64 17 33",
                "5 place Saint-Corentin 29000 Quimper",
                "Armelle Prigent",
                "02 98 95 41 20",
                "ecole.kerfeunteun@exemple.fr",
                "Goulven Tanguy",
                "12 rue du Frugy 29000 Quimper",
                "06 45 78 12 33",
                "Nolwenn Le Dantec",
                "06 12 47 80 31",
                "Erwan Quéméner",
                "02 98 55 41 17",
                "Rozenn Kerbrat",
                "07 81 15 26 49"},
     .words = {"Lomig", "Tugdual", "Enora", "Responsable", "directrice", "Lundi", "Mardi", "Jeudi",
               "joignable"}},
    {.name = "TexAccentsDrawnApart",
     .fixture = "accents-pdflatex.pdf",
     .values = {"Gaëlle Le Pennec", "4 impasse de la Forêt", "Noël Kerbrat", "Françoise Kerbrat",
                "7 rue de l’Église 29270 Carhaix", "Jérôme Kerbrat", "Maëlle Trégouët",
                "3 quai de l’Odet 29000 Quimper", "Iñaki Etxeberria", "Zdeňka Dvořáková",
                "Åke Lindström", "12 allée des Châtaigniers 29200 Brest"},
     .words = {"Madame", "succession", "dossier", "notaire", "témoins", "domiciliés"}},
    {.name = "TexBitmapFontLigatures",
     .fixture = "ligatures-pdflatex.pdf",
     .values = {"Yannick Jaffré", "Katell Chauffier", "Goulven Duflot", "Soizic Kieffer",
                "Tanguy Griffon", "Rozenn Offret", "5 rue du Stiff 29200 Brest"},
     .words = {"président", "trésorière", "affiliée", "effectif", "suffragante", "domicilié"}},
    {.name = "TexDotLeaders",
     .fixture = "leaders-pdflatex.pdf",
     .values = {"14/03/1990", "8 rue des Lilas 29000 Quimper", "06 71 23 45 98",
                "nolwenn.legall@exemple.fr", "Erwan Le Gall", "3 allée des Tilleuls 29000 Quimper"},
     .words = {"usage", "naissance", "Prénoms", "Adresse", "Téléphone", "Courriel", "prévenir",
               "Fait", "servir", ".."}},
    {.name = "TexHyphensAtLineEnds",
     .fixture = "hyphens-pdflatex.pdf",
     .values = {"Armelle Kerangal", "Gwendal Le Meur", "Yann Le Gall-Quéré", "KERANGAL",
                "LE GALL-QUÉRÉ"},
     .words = {"qui", "représente", "rapporté", "présente", "soient"}},
    {.name = "PandocMinutesThroughLatex",
     .fixture = "minutes-pandoc-latex.pdf",
     .values = minutes_values,
     .words = minutes_words},
    {.name = "PandocMinutesThroughHtml",
     .fixture = "minutes-pandoc-html.pdf",
     .values = minutes_values,
     .words = minutes_words},
    {.name = "TeXTableOfRulesAboveAndBelowItsRows",
     .fixture = "booktabs-pdflatex.pdf",
     .values = {"Maëlle Kergoat-Le Roux", "14 allée du Commandant Charcot 29200 Brest",
                "maelle.kergoat-leroux@exemple.fr", "2 84 05 29 103 027 45", "Goulven Le Bihan",
                "7 rue des Trois Frères Le Roy 29000 Quimper", "goulven.lebihan@orange.fr",
                "1 79 11 29 232 015 68", "Soizic Trégouët",
                "22 boulevard de la Liberté 35000 Rennes",
                "soizic.tregouet@association-exemple.org", "2 91 03 35 238 117 09"},
     .words = {"Adresse", "Courriel", "Cotisation", "cotisations", "trimestre"}},
    {.name = "SidebarFloatedBesideALetter",
     .fixture = "sidebar-weasyprint.pdf",
     .values = {"Solenn Tanguy-Le Roux", "02 40 35 71 28",
                "solenn.tanguy-leroux@exemple-conseil.fr", "3 quai de la Fosse", "44000 Nantes"},
     .words = {"Conseillère", "Cabinet", "derniers", "Je vous prie", "domicile"}},
    {.name = "CardsWithRoundedBorders",
     .fixture = "cards-weasyprint.pdf",
     .values = {"Anne Le Bris", "anne.lebris@exemple.fr", "12 rue des Lilas", "Erwan Kerdraon",
                "erwan.kerdraon@exemple.fr", "5 place Saint-Corentin", "Nolwenn Guillou-Morvan",
                "nolwenn.guillou@exemple.bzh", "27 chemin de Kerlagatu", "Yann Le Meur",
                "yann.lemeur@orange.fr", "8 rue du Frugy"},
     .words = {"Secrétaire", "Comptable", "Assistante", "Archiviste", "secrétariat"}},
    {.name = "PandocPipeTable",
     .fixture = "pipe-table-pandoc.pdf",
     .values = {"Marie-Armelle Kerhervé-Le Gall", "02 98 95 14 22", "Jean-Christophe Quéméner",
                "02 98 52 33 10", "Rozenn Le Floc’h-Tanguy", "02 98 64 71 05", "Tugdual Caradec",
                "02 98 90 47 61"},
     .words = {"Mairie", "Maison", "Centre social", "Espace", "lundi", "vendredi"}},
    {.name = "TableWhoseCellsStandInTheMiddleOfTheirRows",
     .fixture = "centred-weasyprint.pdf",
     .values = {"Gwenaëlle Le Goff-Kerbrat", "Pierre-Yves Le Berre", "Annaïg Prigent-Morvan",
                "Corentin Le Saout"},
     .words = {"Centre-ville", "Kerfeunteun", "Penhars", "Ergué-Armel", "Propreté", "Voirie"}},
    {.name = "TableWhosePaddedCellsWrapOverSeveralLines",
     .fixture = "padded-weasyprint.pdf",
     .values = {"Marie-Armelle Kerhervé-Le Gall", "14 rue des Hortensias 29000 Quimper",
                "marie-armelle.kerherve@exemple.fr", "02 98 95 14 22", "Jean-Christophe Quéméner",
                "3 allée du Moulin Vert 29120 Pont-l'Abbé", "jc.quemener@association-exemple.org",
                "06 12 47 80 31", "Rozenn Le Floc'h-Tanguy",
                "22 boulevard de la Liberté 35000 Rennes", "rozenn.lefloch@orange.fr",
                "07 81 15 26 49", "Tugdual Caradec", "5 quai des Indes 56100 Lorient",
                "tugdual.caradec@exemple.bzh", "02 97 21 63 05"},
     .words = {"Adresse", "Courriel", "Téléphone", "créneaux", "gymnase"}},
    {.name = "CssColumns",
     .fixture = "css-columns-weasyprint.pdf",
     .values = {"Katell Le Bihan", "katell.lebihan@free.fr", "Ronan Kervella", "06 45 12 78 33",
                "ronan.kervella@exemple.fr"},
     .words = {"Nous", "remercions", "trésorier", "prochain"}},
    {.name = "TextBoxBesideItsText",
     .fixture = "textbox-abiword.pdf",
     .values = {"Gaëlle Kerdraon", "06 21 45 87 36", "gaelle.kerdraon@free.fr"},
     .words = {"Contact", "directrice", "conseil", "Le conseil"}},
    {.name = "NumberAndDateStackedAtTheMargin",
     .fixture = "stacked-soffice.pdf",
     .values = {"Lucie Gourvennec", "18 rue de Siam", "23/04/2011"},
     .words = {"K000", "Numéro", "demande"}},
    {.name = "AddressesWrittenAgainInLinks",
     .fixture = "link-address-chromium.pdf",
     .values = {"Lénaïg Pennec", "12 Rue des Lilas 29000 Quimper", "12+Rue+des+Lilas+29000+Quimper",
                "Loïc Tanguy", "4 Allée des Mouettes 29900 Concarneau",
                "4%20Allée%20des%20Mouettes%2029900%20Concarneau"},
     .words = {"Plan", "Itinéraire", "cartes", "recherche"}},
    {.name = "TableOfHorizontalRulesWhoseCompoundFirstNamesWrap",
     .fixture = "hrules-soffice.pdf",
     .values = {"Marie-Christine Le Bras", "14 rue des Hortensias 29000 Quimper", "02 98 64 21 37",
                "Jean-Baptiste Kerhervé", "3 allée du Moulin Vert 29120 Pont-l'Abbé",
                "06 12 47 80 31", "Anne-Sophie Quéméner-Le Goff", "5 quai des Indes 56100 Lorient",
                "02 97 21 63 05", "Pierre-Yves Guillou", "8 rue du Frugy 29000 Quimper",
                "07 81 15 26 49"},
     .words = {"Présidente", "Trésorier", "Secrétaire", "Membre"}},
    {.name = "LandscapeSheetScaledToOnePage",
     .fixture = "dates-soffice.pdf",
     .values = {"14 mars 1972", "02/09/2015", "15/01/2009", "3 février 1990", "01/07/2021",
                "30 août 1981", "12/10/2012", "28/05/2018", "12 rue du Docteur Roux 35000 Rennes",
                "4 square de la Motte-Brûlon 35700 Rennes", "19 rue de Saint-Malo 35000 Rennes",
                "31 boulevard de la Duchesse Anne 35700 Rennes", "02 99 31 47 58"},
     .words = {"Ressources", "Comptabilité", "partiel", "médicale"}},
    {.name = "FootnotesWhoseEmailsAreCutAfterTheirHyphen",
     .fixture = "footnote-soffice.pdf",
     .values = {"soazig.le-meur@mairie-exemple.bzh", "02 98 44 12 30", "Gwenola Le Corre",
                "gwenola.le-corre@exemple.fr", "Katell Quiniou-Le Berre",
                "katell.quiniou-leberre@justice-exemple.fr"},
     .words = {"registres", "guichet", "Association"}},
    {.name = "GroffTableWithEveryCellBoxed",
     .fixture = "allbox-groff.pdf",
     .values = {"Rozenn Le Cam-Kerjean", "12 rue des Trois Frères Le Roy 29000 Quimper",
                "rozenn.lecam@exemple.fr", "02 98 53 71 26", "Erwan Jézéquel-Quéméner",
                "erwan.jezequel@orange.fr", "06 72 15 48 93", "Annaïg Le Moigne",
                "27 chemin de Kerlagatu 29000 Quimper", "07 51 36 82 47", "Goulwen Pennec-Kerbrat",
                "goulwen.pennec@free.fr", "02 98 90 47 61"},
     .words = {"Bénévole", "Courriel", "absence"}},
    {.name = "TwoJustifiedColumnsWhoseNamesAreCutAtTheirHyphen",
     .fixture = "twocol-soffice.pdf",
     .values = {"Jean-Baptiste Kerhervé", "Marie-Armelle Le Floc'h", "Pierre-Yves Le Berre",
                "Anne-Sophie Quéméner", "Soizic Kervella-Tanguy", "Yves-Marie Le Gall"},
     .words = {"adjoint", "trésorière", "titulaire", "suppléant"}},
    {.name = "ListingWhoseTitledNamesAndEmailsGoOnInTheirColumn",
     .fixture = "contacts-enscript.pdf",
     .values = {"Marie-Christine Le Bras", "14 rue des Hortensias 29950 Bénodet",
                "marie-christine.lebras@exemple.fr", "0612457801", "Jean-Baptiste Kerhervé",
                "3 allée du Moulin Vert 29120 Pont-l’Abbé", "jb.kerherve@orange.fr", "0745127788",
                "Anne-Sophie Quéméner", "5 quai des Indes 56100 Lorient",
                "annesophie.quemener@free.fr", "0698765432", "Yves Le Goff",
                "8 rue du Frugy 29000 Quimper", "yves.legoff@exemple.bzh", "0633481297"},
     .words = {"Moniteur", "Portable", "joignables"}},
    {.name = "JustifiedCellsAndEmailsCutAfterTheirDot",
     .fixture = "scanned-contacts-chromium.pdf",
     .values = {"Armelle Kervella", "armelle.kermarrec@exemple.fr", "Goulven Tanguy",
                "goulven.tanguy@syndicat-exemple.fr", "Rozenn Guillou",
                "rozenn.guillou@exemple.bzh", "Soizic Le Moal",
                "soizic.lemoal@syndicat-exemple.fr"},
     .words = contact_words},
    {.name = "ScannedJustifiedCellsAndEmailsCutAfterTheirDot",
     .fixture = "scanned-contacts-chromium.pdf",
     .dpi = 150,
     .values = scanned_contact_values,
     .words = contact_words},
    {.name = "ScannedJustifiedCellsAndEmailsCutAfterTheirDot200",
     .fixture = "scanned-contacts-chromium.pdf",
     .dpi = 200,
     .values = scanned_contact_values,
     .words = contact_words},
    {.name = "ScannedJustifiedCellsAndEmailsCutAfterTheirDot300",
     .fixture = "scanned-contacts-chromium.pdf",
     .dpi = 300,
     .values = scanned_contact_values,
     .words = contact_words},
};

void PrintTo(const LaidOutPage& page, std::ostream* out) { *out << page.name; }

class LaidOut : public ::testing::TestWithParam<LaidOutPage> {};

TEST_P(LaidOut, EachValueIsFoundWholeAndNoWordBesideIt) {
  const LaidOutPage& page = GetParam();
  std::string bytes = layout_fixture(page.fixture);
  ASSERT_FALSE(bytes.empty()) << page.fixture;
  if (page.dpi > 0)
    bytes = testing::scanned_page_of(bytes, testing::scanned_picture(bytes, page.dpi));
  const Result<document::Analysis> analysis =
      intake::analyse_document(shared_engine(), {bytes, "pdf", document::PdfInput{}, false}, {});
  ASSERT_TRUE(analysis) << analysis.error();
  EXPECT_EQ(analysis->ocr_pages.empty(), page.dpi == 0);
  for (const std::string& value : page.values) {
    EXPECT_TRUE(std::any_of(analysis->detections.begin(), analysis->detections.end(),
                            [&](const document::Detection& d) { return d.text == value; }))
        << value << " is not found whole among\n"
        << listed(*analysis);
  }
  for (const document::Detection& d : analysis->detections) {
    for (const std::string& word : page.words) {
      EXPECT_EQ(d.text.find(word), std::string::npos) << word << " is in [" << d.text << "]";
    }
  }
}

std::string page_name(const ::testing::TestParamInfo<LaidOutPage>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Pages, LaidOut, ::testing::ValuesIn(laid_out_pages), page_name);

// A name cut at a line's end, by TeX's hyphenation or at its own hyphen, is the person that
// the same name written on one line elsewhere in the document is.
TEST(LaidOutNames, ANameCutAtALinesEndIsTiedToItselfWrittenWhole) {
  const Result<document::Analysis> analysis = intake::analyse_document(
      shared_engine(), {layout_fixture("hyphens-pdflatex.pdf"), "pdf", document::PdfInput{}, false},
      {});
  ASSERT_TRUE(analysis) << analysis.error();
  const auto key_of = [&](const std::string& text) {
    const auto found = std::find_if(analysis->detections.begin(), analysis->detections.end(),
                                    [&](const document::Detection& d) { return d.text == text; });
    return found == analysis->detections.end() ? "(" + text + " not found)" : found->key;
  };
  EXPECT_EQ(key_of("Armelle Kerangal"), key_of("KERANGAL"));
  EXPECT_EQ(key_of("Yann Le Gall-Quéré"), key_of("LE GALL-QUÉRÉ"));
}

}  // namespace
}  // namespace zephane::pdf
