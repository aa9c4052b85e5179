// Every input kind from its file to the written copy, read back by independent tools.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "export_test_support.h"
#include "office_output_fixtures.h"
#include "office_test_support.h"
#include "pdf_readers.h"
#include "scan_test_support.h"
#include "zephane/export/batch_item.h"
#include "zephane/image/image_codec.h"
#include "zephane/intake/intake.h"
#include "zephane/pdf/pdf_analysis.h"
#include "zephane/text/folding.h"

namespace zephane::exporting {
namespace {

namespace fs = std::filesystem;
using pdf::testing::command_output;
using pdf::testing::quoted;
using pdf::testing::shared_engine;
using pdf::testing::TempFolder;

// How the produced file is read back.
enum class Reader { pdf_text, pdf_scan, picture, package, text };

// One input file with what its export must give. Cases name their members, which must follow the
// order declared here; those with a default may be left out. An empty repeated skips the check of
// the shared label.
struct Source {
  std::string name;
  std::string bytes;
  Reader reader;
  std::string out_name;  // of the masked copy; "-masque" becomes "-pseudonymise"
  detect::TermsList terms{};
  std::vector<std::string> must_treat{};  // among the treated texts
  std::string repeated{};                 // a person met twice, who must get one label
  BatchStatus status = BatchStatus::ok;
};

// By name: the test framework would otherwise print the bytes of the record, padding
// included.
void PrintTo(const Source& source, std::ostream* out) { *out << source.name; }

// Lowers ASCII letters only, in the default C locale: the bytes of an accented UTF-8 letter stay
// as they are, so "É" and "é" remain different. The unsigned char parameter matters, since
// std::tolower is undefined for negative values.
std::string ascii_lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The "-" sends the recognised text to standard output instead of a file. Messages are dropped, so
// a missing French model shows up as an empty reading, which export_and_check refuses.
std::string tesseract_of_file(const fs::path& picture) {
  return command_output("tesseract " + quoted(picture) + " - -l fra 2>/dev/null");
}

// What an independent reader finds in the produced file, in a form where the treated
// values can be looked for: the texts of the PDF tools, the OCR of a picture (folded,
// letters and digits only), every markup member of a package, a text file's bytes.
std::string read_back(Reader reader, const fs::path& file) {
  const std::string bytes = pdf::testing::read_file(file);
  switch (reader) {
    case Reader::pdf_text:
      return pdf::testing::pdftotext_of(bytes);
    case Reader::pdf_scan: {
      // The scan is drawn to a picture and read by OCR, since its pages hold pixels and pdftotext
      // would have no words to give. The folder has to live until tesseract has read the picture.
      const TempFolder dir;
      return text::match_key(
          tesseract_of_file(dir.write("page.png", pdf::testing::rendered_png(bytes))));
    }
    case Reader::picture:
      return text::match_key(tesseract_of_file(file));
    case Reader::package:
      // unzip joins the matching members into one text. Its "*" also matches "/", so "*.xml"
      // reaches xl/worksheets/sheet1.xml; the quotes keep the shell from expanding the patterns
      // first.
      return command_output("unzip -p " + quoted(file) + " '*.xml' '*.rels' 2>/dev/null");
    case Reader::text:
      return bytes;
  }
  return {};
}

// Tells whether a value can still be read. OCR text was already folded by read_back, so the value
// is folded the same way before the search; other readings are compared without regard to ASCII
// case, so "DUPONT" left in a file counts as "Dupont".
bool holds(Reader reader, const std::string& read, const std::string& value) {
  if (reader == Reader::pdf_scan || reader == Reader::picture) {
    const std::string key = text::match_key(value);
    // An empty key would be found at position 0 of whatever text, so it counts as not held.
    return !key.empty() && read.find(key) != std::string::npos;
  }
  return ascii_lower(read).find(ascii_lower(value)) != std::string::npos;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search resumes one byte after the last match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The texts the batch treats: those of the detections enabled by default.
std::vector<std::string> treated_texts(const fs::path& file, const detect::TermsList& terms) {
  Result<document::OpenedInput> input = intake::open_input(shared_engine(), file);
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
  // and an empty list returned.
  EXPECT_TRUE(input) << input.error();
  if (!input) return {};
  Result<document::Analysis> analysis = intake::analyse_document(shared_engine(), *input, terms);
  EXPECT_TRUE(analysis) << analysis.error();
  if (!analysis) return {};
  std::vector<std::string> texts;
  for (const document::Detection& d : analysis->detections) {
    // Repeats are kept, one text per detection, because export_and_check compares the size of this
    // list with the number the batch reports.
    if (d.enabled) texts.push_back(d.text);
  }
  return texts;
}

// Analyses the file first to learn which texts should go, then runs the batch on the same file
// with the same terms and looks for those texts in the copy. A failed ASSERT leaves this function
// only, so the other mode is still tried.
void export_and_check(const Source& source, document::ExportMode mode) {
  SCOPED_TRACE(source.name +
               (mode == document::ExportMode::masquer ? " masquer" : " pseudonymiser"));
  const TempFolder dir;
  const fs::path path = dir.write(source.name, source.bytes);
  const std::vector<std::string> treated = treated_texts(path, source.terms);
  // The list comes from the program's own analysis, so a value it missed would never be looked for
  // in the copy. These values are therefore required by name, spelled exactly as detected.
  for (const std::string& value : source.must_treat) {
    EXPECT_NE(std::ranges::find(treated, value), treated.end()) << value << " is not treated";
  }

  // A new state for each export keeps labels given to another source, or in the other mode, out of
  // this one.
  PseudonymState state;
  Item item{.source = path.string(), .name = source.name};
  const Result<std::vector<table::Correspondence>> correspondences =
      process_batch_file(shared_engine(), path, dir.path(), mode, source.terms, state, item);
  ASSERT_TRUE(correspondences) << correspondences.error();

  std::string out_name = source.out_name;
  if (mode == document::ExportMode::pseudonymiser) {
    // 7 is the length of "-masque": "Contrat-masque.pdf" becomes "Contrat-pseudonymise.pdf". Each
    // out_name must hold that suffix, or find gives npos and replace throws.
    out_name.replace(out_name.find("-masque"), 7, "-pseudonymise");
  }
  const fs::path output = dir.path() / out_name;
  EXPECT_EQ(item.output, output.string());
  EXPECT_EQ(item.status, source.status) << item.message;
  EXPECT_EQ(item.treated, treated.size());
  EXPECT_EQ(pdf::testing::read_file(path), source.bytes) << "the source changed";
  ASSERT_TRUE(fs::is_regular_file(output));
  // The copy is written beside its source, so the folder must end with two entries; a temporary
  // file left behind would make three.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
      << "only the source and the copy are in the folder";

  const std::string read = read_back(source.reader, output);
  // An empty reading would let every search below pass, since nothing can be found in it, so the
  // test stops here.
  ASSERT_FALSE(read.empty()) << "nothing could be read back from " << out_name;
  for (const std::string& value : treated) {
    EXPECT_FALSE(holds(source.reader, read, value)) << value << " is still in " << out_name;
  }
  if (source.reader == Reader::pdf_text) {
    pdf::testing::expect_nothing_left(pdf::testing::read_file(output), treated);
  }
  if (source.reader == Reader::picture) {
    // Back in the source's format family and at its own pixel size.
    const Result<image::RgbImage> before = image::decode_image(source.bytes);
    const Result<image::RgbImage> after = image::decode_image(pdf::testing::read_file(output));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(image::image_format(pdf::testing::read_file(output)),
              image::image_format(source.bytes));
    EXPECT_EQ(after->width, before->width);
    EXPECT_EQ(after->height, before->height);
  }

  // Masking puts no label in place of a value, so the table must be empty. What follows concerns
  // pseudonyms only.
  if (mode == document::ExportMode::masquer) {
    EXPECT_TRUE(correspondences->empty());
    return;
  }
  EXPECT_FALSE(correspondences->empty());
  std::set<std::string> labels;
  for (const table::Correspondence& entry : *correspondences) {
    // insert reports false for a label already seen, so two entries sharing one pseudonym fail
    // here.
    EXPECT_TRUE(labels.insert(entry.pseudonym).second) << entry.pseudonym << " listed twice";
    EXPECT_FALSE(entry.values.empty()) << entry.pseudonym;
  }
  if (source.repeated.empty()) return;
  // Finds the entry whose values hold the repeated person, compared exactly. For Clients.xlsx that
  // is "Dupont" alone, not "Jean Dupont".
  const auto holder = std::ranges::find_if(*correspondences, [&](const table::Correspondence& e) {
    return std::ranges::find(e.values, source.repeated) != e.values.end();
  });
  ASSERT_NE(holder, correspondences->end()) << source.repeated << " has no label";
  // One entry only may hold the person; two would mean that the same name was given two labels.
  EXPECT_EQ(std::ranges::count_if(*correspondences,
                                  [&](const table::Correspondence& e) {
                                    return std::ranges::find(e.values, source.repeated) !=
                                           e.values.end();
                                  }),
            1);
  // The person stands at least twice in the source, so the label must be read back at least twice.
  // The search is exact while OCR readings are folded, so cases read by OCR leave repeated empty.
  EXPECT_GE(occurrences(read, holder->pseudonym), 2u) << holder->pseudonym << " in " << read;
}

// Draws the same letter for the PNG and the JPEG case, so both expect the same name to be treated.
std::string letter_picture(const std::string& format) {
  return pdf::testing::rendered_picture(pdf::testing::french_letter_pdf(), format);
}

std::string package(const office::testing::OfficeFixture& fixture) {
  return office::testing::make_package(fixture.members);
}

std::string workbook(const std::string& name) {
  return pdf::testing::read_file(office::testing::fixture("workbooks/" + name));
}

// Each term is a category and a text separated by the byte 0x1F. The second literal is cut in two
// because a hexadecimal escape takes every hex digit that follows: "\x1FDupont" would read the "D"
// as part of the number. The "J" of "Jean" is no hex digit, so the first needs no cut.
const detect::TermsList dupont_terms = {"personne\x1FJean Dupont",
                                        "personne\x1F"
                                        "Dupont"};

// A workbook whose texts are written in the cells as type "str" without a formula, as
// many exporters write plain text.
std::string plain_string_workbook() {
  namespace xml = office::testing::xml;
  const std::string sns = xml::ns("", xml::s) + xml::ns("r", xml::r);
  const std::string sheet =
      std::string(xml::declaration) + "<worksheet" + sns +
      "><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>Contact</v></c>"
      "<c r=\"B1\" t=\"str\"><v>Courriel</v></c><c r=\"C1\" t=\"str\"><v>Ligne</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"str\"><v>Madame Gwenaëlle Morvan</v></c>"
      "<c r=\"B2\" t=\"str\"><v>léa.martin@exemple.fr</v></c>"
      "<c r=\"C2\" t=\"str\"><v>02 98 55 41 20</v></c></row></sheetData></worksheet>";
  // The sheet's r:id is looked up in xl/_rels/workbook.xml.rels. The rId1 of _rels/.rels is
  // another one: relationship ids count only within their own part, so both can carry the same
  // name.
  const std::string workbook =
      std::string(xml::declaration) + "<workbook" + sns +
      "><sheets><sheet name=\"Export\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  return office::testing::make_package(
      {{"[Content_Types].xml",
        xml::content_types(
            {{"xl/workbook.xml", xml::office_type("spreadsheetml.sheet.main")},
             {"xl/worksheets/sheet1.xml", xml::office_type("spreadsheetml.worksheet")}})},
       {"_rels/.rels", xml::relationships({{"rId1", "officeDocument", "xl/workbook.xml"}})},
       {"xl/workbook.xml", workbook},
       {"xl/_rels/workbook.xml.rels",
        xml::relationships({{"rId1", "worksheet", "worksheets/sheet1.xml", false}})},
       {"xl/worksheets/sheet1.xml", sheet}});
}

// Called when the tests are registered, so every fixture is built and every picture drawn even if
// a filter then runs a single case.
std::vector<Source> sources() {
  // Shared by the text and Markdown cases, with accents as UTF-8 bytes: "\xC3\xA9" is é. The PDF
  // case writes the same letter as the single byte "\xE9". Jean Dupont is named in the first and
  // last lines, which gives the repeated label something to check.
  const std::string letter =
      "Contrat entre Monsieur Jean Dupont et la banque.\n"
      "Courriel : jean.dupont@exemple.fr, t\xC3\xA9l\xC3\xA9phone 06 12 34 56 78.\n"
      "Fait et sign\xC3\xA9 par Jean Dupont.\n";
  // Contrat.pdf names Jean Dupont on both of its pages, so his label must hold from one page to
  // the next. The cases read by OCR expect the status a_relire. Both the .xls and the .ods
  // workbook come back as classeur-masque.xlsx; they do not collide, since each export has a
  // folder of its own.
  return {
      {.name = "Contrat.pdf",
       .bytes = testing::text_pages_pdf(
           {{"Contrat entre Monsieur Jean Dupont et la banque.",
             "Courriel : jean.dupont@exemple.fr", "T\xE9l\xE9phone : 06 12 34 56 78"},
            {"Fait et sign\xE9 par Jean Dupont."}},
           true),
       .reader = Reader::pdf_text,
       .out_name = "Contrat-masque.pdf",
       .terms = {"personne\x1FJean Dupont"},
       .must_treat = {"Jean Dupont", "jean.dupont@exemple.fr", "06 12 34 56 78"},
       .repeated = "Jean Dupont"},
      {.name = "Scan.pdf",
       .bytes = pdf::testing::scanned_pdf(
           pdf::testing::rendered_pixels(pdf::testing::french_letter_pdf()), 400, 120),
       .reader = Reader::pdf_scan,
       .out_name = "Scan-masque.pdf",
       .must_treat = {"Hélène Garçon"},
       .status = BatchStatus::a_relire},
      {.name = "Lettre.png",
       .bytes = letter_picture("png"),
       .reader = Reader::picture,
       .out_name = "Lettre-masque.png",
       .must_treat = {"Hélène Garçon"},
       .status = BatchStatus::a_relire},
      {.name = "Photo.jpg",
       .bytes = letter_picture("jpeg"),
       .reader = Reader::picture,
       .out_name = "Photo-masque.jpg",
       .must_treat = {"Hélène Garçon"},
       .status = BatchStatus::a_relire},
      {.name = "Lettre.docx",
       .bytes = package(office::testing::word_fixture()),
       .reader = Reader::package,
       .out_name = "Lettre-masque.docx",
       .terms = dupont_terms,
       .must_treat = {"Jean Dupont", "jean.dupont@exemple.fr"},
       .repeated = "Jean Dupont"},
      {.name = "Clients.xlsx",
       .bytes = package(office::testing::workbook_fixture()),
       .reader = Reader::package,
       .out_name = "Clients-masque.xlsx",
       .terms = dupont_terms,
       .must_treat = {"Jean Dupont"},
       .repeated = "Dupont"},
      {.name = "Export.xlsx",
       .bytes = plain_string_workbook(),
       .reader = Reader::package,
       .out_name = "Export-masque.xlsx",
       .must_treat = {"Gwenaëlle Morvan", "léa.martin@exemple.fr", "02 98 55 41 20"}},
      {.name = "Diapo.pptx",
       .bytes = package(office::testing::presentation_fixture()),
       .reader = Reader::package,
       .out_name = "Diapo-masque.pptx",
       .terms = dupont_terms,
       .must_treat = {"Jean Dupont"},
       .repeated = "Jean Dupont"},
      {.name = "clients.csv",
       .bytes = "Nom;Courriel;Ville\r\nJean Dupont;jean.dupont@exemple.fr;Lyon\r\n"
                "Marie Curie;marie.curie@exemple.fr;Paris\r\nJean Dupont;jean.dupont@exemple.fr;"
                "Lyon\r\n",
       .reader = Reader::text,
       .out_name = "clients-masque.csv",
       .must_treat = {"Jean Dupont", "marie.curie@exemple.fr"},
       .repeated = "Jean Dupont"},
      {.name = "notes.txt",
       .bytes = letter,
       .reader = Reader::text,
       .out_name = "notes-masque.txt",
       .terms = {"personne\x1FJean Dupont"},
       .must_treat = {"Jean Dupont", "jean.dupont@exemple.fr", "06 12 34 56 78"},
       .repeated = "Jean Dupont"},
      {.name = "dossier.md",
       .bytes = "# Dossier\n\n" + letter,
       .reader = Reader::text,
       .out_name = "dossier-masque.md",
       .terms = {"personne\x1FJean Dupont"},
       .must_treat = {"Jean Dupont", "jean.dupont@exemple.fr"},
       .repeated = "Jean Dupont"},
      {.name = "classeur.xls",
       .bytes = workbook("workbook.xls"),
       .reader = Reader::package,
       .out_name = "classeur-masque.xlsx",
       .terms = {"personne\x1F\xC3\x89lo\xC3\xAFse M\xC3\xBCller"},
       .must_treat = {"Éloïse Müller"},
       .repeated = "Éloïse Müller"},
      {.name = "classeur.ods",
       .bytes = workbook("workbook.ods"),
       .reader = Reader::package,
       .out_name = "classeur-masque.xlsx",
       .terms = {"personne\x1F\xC3\x89lo\xC3\xAFse M\xC3\xBCller"},
       .must_treat = {"Éloïse Müller"},
       .repeated = "Éloïse Müller"},
  };
}

class ExportEndToEnd : public ::testing::TestWithParam<Source> {};

// The two exports share nothing but the source: each call writes the file anew in its own folder,
// so their order does not matter.
TEST_P(ExportEndToEnd, BothModes) {
  export_and_check(GetParam(), document::ExportMode::masquer);
  export_and_check(GetParam(), document::ExportMode::pseudonymiser);
}

// GoogleTest accepts only letters, digits and underscores in the name of a case, so "Contrat.pdf"
// becomes "Contrat_pdf". Names must also stay unique: the extension is what tells classeur_xls
// from classeur_ods.
std::string source_name(const ::testing::TestParamInfo<Source>& info) {
  std::string name = info.param.name;
  std::ranges::replace(name, '.', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryInputKind, ExportEndToEnd, ::testing::ValuesIn(sources()),
                         source_name);

}  // namespace
}  // namespace zephane::exporting
