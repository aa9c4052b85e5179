// A typed name that also labels a lone surname elsewhere, in every kind the export
// produces: the restore writes the longest spelling in both places, and names the label
// with the places where it went back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_test_support.h"
#include "office_package_builders.h"
#include "pdf_readers.h"
#include "pdf_test_support.h"
#include "restore_test_support.h"
#include "zephane/export/batch_item.h"
#include "zephane/export/restore_file.h"

namespace zephane::exporting {
namespace {

namespace fs = std::filesystem;
using pdf::testing::shared_engine;
using pdf::testing::TempFolder;
using table::RestorePlace;

// One term, not two: the literal is cut after the separator because a hex escape takes each hex
// digit that follows, so in "\x1FClaire" the C would join the escape. A comma between the pieces
// would split the key from its value.
const detect::TermsList typed_name = {
    "personne\x1F"
    "Claire Fontaine"};
// Holds the surname without the typed first name, so the full typed name never occurs here and the
// surname has to be matched alone.
constexpr std::string_view son = "mon fils Lucas Fontaine";

// One exported kind. The extension in `name` also decides how the test reads the restored text,
// and `places` is compared in order with the report.
struct MergedCase {
  std::string name;
  std::string bytes;
  std::vector<RestorePlace> places;
};

// Shows a failing case by its file name, where the default printer could dump a whole PDF or zip
// package.
void PrintTo(const MergedCase& source, std::ostream* out) { *out << source.name; }

// The full name and the lone surname stand as far apart as each format can tell: two pages, two
// lines or two cells. In the Word and PowerPoint cases both fall in the same part, so a single
// place is expected for two replacements.
std::vector<MergedCase> cases() {
  using namespace office::testing;
  const std::string letter = "Madame Claire Fontaine, 12 rue des Lilas.\nObjet : remboursement.\n" +
                             std::string(son) + " est inscrit.\n";
  return {
      {.name = "lettre.pdf",
       .bytes = exporting::testing::text_pages_pdf(
           {{"Madame Claire Fontaine, 12 rue des Lilas."},
            {"Objet : remboursement.", std::string(son) + " est inscrit."}}),
       .places = {{.page = 1}, {.page = 2}}},
      {.name = "lettre.txt", .bytes = letter, .places = {{.line = 1}, {.line = 3}}},
      {.name = "eleves.csv",
       .bytes = "Responsable;Remarque\r\nClaire Fontaine;" + std::string(son) + " est inscrit\r\n",
       .places = {{.cell = "A2"}, {.cell = "B2"}}},
      {.name = "lettre.docx",
       .bytes = make_package(
           {{"word/document.xml", word_part("document", word_paragraphs({
                                                            "Madame Claire Fontaine,",
                                                            std::string(son) + " est inscrit.",
                                                        }))}}),
       .places = {{.part = "Document"}}},
      {.name = "classe.pptx",
       .bytes = make_package(
           {{"ppt/presentation.xml", "<p:presentation xmlns:p=\"urn:p\"/>"},
            {"ppt/slides/slide1.xml",
             slide_part("sld", {"Madame Claire Fontaine", std::string(son) + " est inscrit"})}}),
       .places = {{.part = "Diapositive 1"}}},
  };
}

// The instantiation below registers this suite under its own prefix, which keeps it apart from the
// plain `TEST` of the same suite name.
class MergedLabels : public ::testing::TestWithParam<MergedCase> {};

TEST_P(MergedLabels, TheLongestSpellingGoesBackAndTheLabelIsNamedWithItsPlaces) {
  const MergedCase& source = GetParam();
  const TempFolder dir;
  const fs::path path = dir.write(source.name, source.bytes);
  // Fresh for each parameter, like the folder, so labels given in one kind cannot carry over into
  // another.
  PseudonymState state;
  Item item{.source = path.string(), .name = source.name};
  const Result<std::vector<table::Correspondence>> table =
      process_batch_file(shared_engine(), path, dir.path(), document::ExportMode::pseudonymiser,
                         typed_name, state, item);
  ASSERT_TRUE(table) << table.error();
  ASSERT_TRUE(item.output) << item.message;
  // Looks the entry up by its first value; the empty check is needed because `front()` on an empty
  // vector is undefined.
  const auto entry = std::ranges::find(*table, "Claire Fontaine", [](const auto& correspondence) {
    return correspondence.values.empty() ? std::string() : correspondence.values.front();
  });
  for (const auto& e : *table) {
    std::cerr << e.pseudonym << ":";
    for (auto& v : e.values) std::cerr << " [" << v << "]";
    std::cerr << "\n";
  }
  ASSERT_NE(entry, table->end());
  // Both spellings share one label, the longest first. That sharing is what makes the restore
  // ambiguous and gives the report something to name.
  ASSERT_EQ(entry->values, (std::vector<std::string>{"Claire Fontaine", "Fontaine"}));

  // The restore gets just the exported file and the table, so what it writes at each label has to
  // come from these two.
  const Result<table::RestoredFile> restored = restore_file(shared_engine(), *item.output, *table);
  ASSERT_TRUE(restored) << restored.error();
  const table::MergedLabel expected{.label = entry->pseudonym,
                                    .value = "Claire Fontaine",
                                    .values = {"Claire Fontaine", "Fontaine"},
                                    .places = source.places};
  // Compares the whole list: a second merged label, a missing place or a place given twice fails
  // too.
  EXPECT_EQ(restored->report.merged, std::vector<table::MergedLabel>{expected});
  // The rule that stored tables rely on stays: the longest spelling, wherever the label is.
  const std::string text =
      source.name.ends_with(".pdf")
          ? pdf::testing::pdftotext_of(restored->bytes)
          : (source.name.ends_with(".txt") || source.name.ends_with(".csv")
                 ? restored->bytes
                 : office::testing::unzipped(restored->bytes, source.name.ends_with(".docx")
                                                                  ? "word/document.xml"
                                                              : source.name.ends_with(".xlsx")
                                                                  ? "xl/worksheets/sheet1.xml"
                                                                  : "ppt/slides/slide1.xml"));
  // The source said "Lucas Fontaine". Its surname became the shared label, which goes back as
  // "Claire Fontaine", hence the text that differs from the original.
  EXPECT_NE(text.find("mon fils Lucas Claire Fontaine"), std::string::npos) << text;
}

// A workbook's places are its cells, those of a shared string each, and its sheet names.
TEST(MergedLabels, AWorkbookNamesTheCellsAndTheSheetNames) {
  using namespace office::testing;
  const TempFolder dir;
  // Cells A2 and C4 both point at shared string 0, so one stored text must yield two places. The
  // second sheet bears the label without brackets, which Excel forbids in sheet names.
  const fs::path path =
      dir.write("eleves-pseudonymise.xlsx",
                make_package(workbook_members(
                    {{"Inscriptions",
                      shared_cell("A2", 0) + inline_cell("B2", "mon fils Lucas [PERSONNE_1]")},
                     {"PERSONNE_1", shared_cell("C4", 0) + shared_cell("D4", 1)}},
                    {"[PERSONNE_1]", "[PERSONNE_2]"})));
  // Written by hand instead of exported. The second label has a single value, so it must stay out
  // of the merged list although D4 holds it.
  const std::vector<table::Correspondence> table{
      {"[PERSONNE_1]", "Nom de personne", {"Claire Fontaine", "Fontaine"}},
      {"[PERSONNE_2]", "Nom de personne", {"Paul Roux"}}};
  const Result<table::RestoredFile> restored = restore_file(shared_engine(), path, table);
  ASSERT_TRUE(restored) << restored.error();
  // The order is part of the check: sheet names, then shared-string cells, then the inline cell.
  // C4 is reported under the sheet's restored name, not "PERSONNE_1".
  const table::MergedLabel expected{.label = "[PERSONNE_1]",
                                    .value = "Claire Fontaine",
                                    .values = {"Claire Fontaine", "Fontaine"},
                                    .places = {{.part = "Noms des onglets"},
                                               {.sheet = "Inscriptions", .cell = "A2"},
                                               {.sheet = "Claire Fontaine", .cell = "C4"},
                                               {.sheet = "Inscriptions", .cell = "B2"}}};
  EXPECT_EQ(restored->report.merged, std::vector<table::MergedLabel>{expected});
}

std::string case_name(const ::testing::TestParamInfo<MergedCase>& info) {
  std::string name = info.param.name;
  // GoogleTest takes only letters, digits and underscores in parameter names, so "lettre.pdf"
  // becomes "lettre_pdf".
  std::ranges::replace(name, '.', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryOutputKind, MergedLabels, ::testing::ValuesIn(cases()), case_name);

}  // namespace
}  // namespace zephane::exporting
