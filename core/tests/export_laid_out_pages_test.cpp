// Pages laid out as users' programs print them (fixtures/layout/, made as
// pdf_page_layout_test.cpp says) and scans of them, exported in both modes and read back by
// an independent reader, pdftotext or tesseract for the scans: no value left readable, no
// ordinary word lost, the words of the line or cell next to a value among them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pdf_readers.h"
#include "scan_test_support.h"
#include "zephane/export/batch_item.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/folding.h"

namespace zephane::exporting {
namespace {

namespace fs = std::filesystem;
using pdf::testing::shared_engine;
using pdf::testing::TempFolder;

struct ExportedPage {
  const char* name;
  const char* fixture;
  bool scan = false;
  std::vector<std::string> values;  // parts of values, as a reader would look for them
  std::vector<std::string> words;   // words that are nobody's data
};

void PrintTo(const ExportedPage& page, std::ostream* out) { *out << page.name; }

// What the reader finds in the produced PDF, folded to its letters and digits: a value broken
// over two lines, or hyphenated, is looked for whole.
std::string read_back(const std::string& pdf, bool scan) {
  return text::match_key(scan ? pdf::testing::ocr_of(pdf::testing::rendered_page(pdf, 150))
                              : pdf::testing::pdftotext_of(pdf));
}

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
    {.name = "TwoColumnsHyphenated",
     .fixture = "columns-chromium.pdf",
     .values = {"Laure", "Kerbrat", "Delahaye", "Gaëlle", "Trégou", "Ronan", "Cornec", "lecornec",
                "contact.mediation", "famille29"},
     .words = {"médiatrice", "familiale", "permanences", "interlocuteur", "associé", "rejoint",
               "barreau", "secrétariat"}},
    {.name = "ScannedTable",
     .fixture = "table-chromium.pdf",
     .scan = true,
     .values = {"Christine", "Annick", "Prigent", "Goulven", "Tanguy", "Baptiste", "Kerhervé",
                "Hugo", "Lenoir", "Soizic", "Riou", "lebras", "morlaix", "kerleroux", "pouliquen"},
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
    {.name = "StreetsThatWrap",
     .fixture = "letter-chromium.pdf",
     .values = {"Gwenola", "Glycines", "35000", "Tanguy", "Général Leclerc", "56000", "Gaulle",
                "29200"},
     .words = {"soussignée", "Téléphone", "atteste", "professeur", "joindre"}},
};

class LaidOutExport : public ::testing::TestWithParam<ExportedPage> {};

TEST_P(LaidOutExport, BothModesLeaveNoValueAndKeepEveryOrdinaryWord) {
  const ExportedPage& page = GetParam();
  std::string bytes = pdf::testing::read_file(fs::path(ZEPHANE_FIXTURES) / "layout" / page.fixture);
  ASSERT_FALSE(bytes.empty()) << page.fixture;
  if (page.scan) bytes = pdf::testing::scanned_first_page(bytes);
  for (const document::ExportMode mode :
       {document::ExportMode::masquer, document::ExportMode::pseudonymiser}) {
    SCOPED_TRACE(mode == document::ExportMode::masquer ? "masquer" : "pseudonymiser");
    const TempFolder dir;
    const fs::path path = dir.write("page.pdf", bytes);
    PseudonymState state;
    Item item{.source = path.string(), .name = "page.pdf"};
    const Result<std::vector<table::Correspondence>> correspondences =
        process_batch_file(shared_engine(), path, dir.path(), mode, {}, state, item);
    ASSERT_TRUE(correspondences) << correspondences.error();
    EXPECT_EQ(item.status, page.scan ? BatchStatus::a_relire : BatchStatus::ok) << item.message;
    ASSERT_TRUE(item.output);

    const std::string read = read_back(pdf::testing::read_file(*item.output), page.scan);
    ASSERT_FALSE(read.empty());
    for (const std::string& value : page.values) {
      EXPECT_EQ(read.find(text::match_key(value)), std::string::npos)
          << value << " is left in " << read;
    }
    for (const std::string& word : page.words) {
      EXPECT_NE(read.find(text::match_key(word)), std::string::npos)
          << word << " is lost from " << read;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, LaidOutExport, ::testing::ValuesIn(exported_pages),
                         [](const ::testing::TestParamInfo<ExportedPage>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace zephane::exporting
