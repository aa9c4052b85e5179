// Analyses of small documents of every kind, compared with the reviewed analyses in
// fixtures/office/analysis/<name>.json (everything but the classification, which the
// document-type tests cover).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "office_package_builders.h"
#include "test_files.h"
#include "zephane/document/analysis_json.h"
#include "zephane/office/analysis.h"

namespace zephane::office {
namespace {

using test_files::read_file;
using testing::inline_cell;
using testing::make_package;
using testing::number_cell;
using testing::shared_cell;
using testing::slide_part;
using testing::word_paragraphs;
using testing::word_part;
using testing::workbook_members;

// Puts text in each place a Word file can hide it from a quick look: a text box, a header, a
// footer and a comment, besides the body. The two images carry no text. The reviewed analysis
// depends on these sentences, so changing one means reviewing its fixture again.
std::string word_document() {
  // The text box sits inside a run of an outer paragraph, so its own paragraph is nested within
  // another one.
  const std::string body =
      word_paragraphs({"Contrat de travail",
                       "Entre la société Atelier Lumière SARL et "
                       "Mme Élodie Martin, demeurant 12 rue des Lilas, 69003 Lyon."}) +
      "<w:p><w:r><w:pict><w:txbxContent>" +
      word_paragraphs({"Contact : elodie.martin@exemple.fr"}) +
      "</w:txbxContent></w:pict></w:r></w:p>";
  return make_package({
      {"[Content_Types].xml", "<Types/>"},
      {"word/document.xml", word_part("document", "<w:body>" + body + "</w:body>")},
      {"word/header1.xml", word_part("hdr", word_paragraphs({"Cabinet Moreau"}))},
      {"word/footer1.xml", word_part("ftr", word_paragraphs({"Tél. 01 23 45 67 89"}))},
      {"word/comments.xml",
       word_part("comments",
                 "<w:comment>" + word_paragraphs({"Vérifier avec Mme Martin"}) + "</w:comment>")},
      {"word/media/image1.png", "png"},
      {"word/media/image2.jpeg", "jpeg"},
  });
}

// A client sheet with a person column (DURAND twice as one shared string, a blank
// cell), a telephone column (a number that lost its leading zero, a written number), a
// hidden sheet whose free text names a client, and a sheet named after a person.
std::string excel_workbook() {
  // Cells refer to these strings by position, counted from 0, so inserting or moving one changes
  // the cells below.
  const std::vector<std::string> shared = {"Nom",
                                           "Téléphone",
                                           "DURAND",
                                           "06 12 34 56 78",
                                           "Lefèvre",
                                           "  ",
                                           "Rendez-vous avec M. Durand",
                                           "Note",
                                           "Dossier Lefèvre, copie à lefèvre"};
  // Rows 2 and 3 both point to string 2, DURAND. B2 holds 612345678, which is 06 12 34 56 78
  // without its zero, and B5 holds the same number with the prefix 0033. A4 is the string of two
  // spaces, a cell that exists but shows nothing.
  const std::string clients = shared_cell("A1", 0) + shared_cell("B1", 1) + shared_cell("A2", 2) +
                              number_cell("B2", "612345678") + shared_cell("A3", 2) +
                              shared_cell("B3", 3) + shared_cell("A4", 5) + shared_cell("A5", 4) +
                              number_cell("B5", "0033612345678");
  // Reads "Note", then "Rendez-vous avec M. Durand", then "Dossier Lefèvre, copie à lefèvre":
  // names met in free text, the last one in both cases of its first letter.
  const std::string archives = shared_cell("A1", 7) + shared_cell("A2", 6) + shared_cell("A3", 8);
  // The third value marks the sheet as hidden. The sheet "Lefèvre" has no cells, so its name is
  // the only text it brings. The pivot cache and its relationships file are added as bare members.
  return make_package(workbook_members(
      {{"Clients", clients},
       {"Archives", archives, true},
       {"Durand", inline_cell("A1", "Vide")},
       {"Lefèvre", ""}},
      shared,
      {{"xl/pivotCache/pivotCacheDefinition1.xml", "<pivotCacheDefinition/>"},
       {"xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels", "<Relationships/>"}}));
}

// The same person is named on the slide and in its notes, with the telephone number in the notes
// only.
std::string powerpoint_presentation() {
  return make_package({
      {"ppt/presentation.xml", "<p:presentation xmlns:p=\"urn:p\"/>"},
      {"ppt/slides/slide1.xml", slide_part("sld", {"Dossier de M. Jean Dupont"})},
      {"ppt/notesSlides/notesSlide1.xml",
       slide_part("notes", {"Rappeler Jean Dupont au 06 98 76 54 32"})},
  });
}

struct Document {
  // Serves as the test's name and as the fixture's file name, so it may hold only letters, digits
  // and underscores, which GoogleTest requires of parameter names.
  std::string name;
  std::string bytes;
  document::DocumentKind kind;
};

// Without this, a failing test would print the bytes of the whole document.
void PrintTo(const Document& document, std::ostream* out) { *out << document.name; }

// The delimited cases cover spaces around a name, a blank line between records, empty fields, and
// a quoted "Petit, Marc" whose comma does not separate fields. The last two entries are the
// limits: a text of white space alone and a file of no bytes, both of which must still give an
// analysis.
std::vector<Document> documents() {
  return {
      {"docx", word_document(), document::DocumentKind::word},
      {"xlsx", excel_workbook(), document::DocumentKind::excel},
      {"pptx", powerpoint_presentation(), document::DocumentKind::powerpoint},
      {"csv_semicolon",
       "Nom;Prénom;Courriel;Commentaire\r\n"
       "  Durand ;Élodie;elodie.durand@exemple.fr;RAS\r\n"
       "\r\n"
       "Lefèvre;Paul;;Même adresse que Durand\r\n",
       document::DocumentKind::delimited},
      {"csv_comma", "Client,Ville,Montant\nMarc Petit,Nantes,120\n\"Petit, Marc\",,80\n",
       document::DocumentKind::delimited},
      {"txt",
       "Lettre de Mme Élodie Martin\r\nDemeurant 12 rue des Lilas, 69003 Lyon\r\n"
       "Née le 04/07/1985\r\n",
       document::DocumentKind::text},
      {"md", "# Compte rendu\n\nPatient : **M. Jean Dupont**, né le 3 mars 1960.\n",
       document::DocumentKind::text},
      {"blank_txt", "\n  \n\t\n", document::DocumentKind::text},
      {"empty_csv", "", document::DocumentKind::delimited},
  };
}

class OfficeAnalysis : public ::testing::TestWithParam<Document> {};

// Compares the analysis as JSON, in the form in which it is written out, so a change in the JSON
// writer shows here as well as a change in the detection.
TEST_P(OfficeAnalysis, GivesTheReviewedAnalysis) {
  const Document& document = GetParam();
  const auto analysis = analyse_office_document(document.bytes, document.kind, {});
  ASSERT_TRUE(analysis.has_value()) << analysis.error();
  // The ordered type keeps members as they come, so their order counts in the comparison too.
  nlohmann::ordered_json actual = nlohmann::ordered_json::parse(document::analysis_json(*analysis));
  actual.erase("classification");

  const auto path = testing::fixture("analysis/" + document.name + ".json");
  const std::string expected_text = read_file(path);
  // Parsing an empty text would throw, so a fixture without content ends the test here with its
  // path.
  ASSERT_FALSE(expected_text.empty()) << path;
  const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(expected_text);
  if (actual != expected) {
    // The whole analysis goes to a file, because it is too long for a failure message and can then
    // be compared with the fixture by any tool.
    const std::string actual_path = ::testing::TempDir() + document.name + ".actual.json";
    std::ofstream(actual_path) << actual.dump(2) << "\n";
    FAIL() << "analysis differs from " << path << "; actual written to " << actual_path;
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, OfficeAnalysis, ::testing::ValuesIn(documents()),
                         [](const auto& param_info) { return param_info.param.name; });

// Each member of the package raises its own warning, with a count where there may be several. The
// relationships file of chart1 is not a chart, so three members under xl/charts count as 2. The
// note on numbers is given although the sheet has no cells.
TEST(OfficeAnalysisWarnings, MembersOfThePackageInRuleOrder) {
  // No cell holds text, but the sheet's name is a block with text: no "no text" note.
  const std::string bytes =
      make_package(workbook_members({{"Feuil1", ""}}, {},
                                    {{"xl/media/image1.png", "png"},
                                     {"xl/embeddings/oleObject1.bin", "ole"},
                                     {"xl/embeddings/oleObject2.bin", "ole"},
                                     {"xl/charts/chart1.xml", "<c/>"},
                                     {"xl/charts/_rels/chart1.xml.rels", "<r/>"},
                                     {"xl/charts/chart2.xml", "<c/>"},
                                     {"xl/externalLinks/externalLink1.xml", "<e/>"},
                                     {"xl/connections.xml", "<c/>"},
                                     {"xl/revisions/revisionLog1.xml", "<r/>"}}));
  const auto analysis = analyse_office_document(bytes, document::DocumentKind::excel, {});
  ASSERT_TRUE(analysis.has_value()) << analysis.error();
  const std::vector<std::string> expected = {
      "Le document contient 1 image(s) : leur contenu (photo, signature, scan) n'est pas analysé. "
      "Vérifiez-les ou supprimez-les avant de diffuser.",
      "Le document contient 2 objet(s) incorporé(s) (autre fichier inséré) : ils ne sont pas "
      "analysés.",
      "Les nombres ne sont analysés que dans les colonnes reconnues comme sensibles par leur "
      "en-tête (Téléphone, Date de naissance, Code postal…). Le texte affiché par les formules "
      "est analysé partout.",
      "Le classeur contient 2 graphique(s) : leurs étiquettes et leurs titres sont traités comme "
      "les cellules.",
      "Le classeur est lié à 1 autre(s) fichier(s) : leur chemin est remplacé par "
      "« classeur-lie.xlsx » dans le nouveau fichier, et les valeurs copiées sont traitées. Les "
      "liaisons ne pourront plus être mises à jour.",
      "Le classeur contient des connexions à des sources de données (base, requête, fichier) : "
      "elles ne sont pas modifiées. Vérifiez-les ou supprimez-les dans Excel avant de diffuser.",
      "Le classeur garde l'historique des modifications d'un classeur partagé : il est analysé, "
      "mais il vaut mieux l'effacer dans Excel avant de diffuser.",
  };
  // Comparing the whole list also checks the order and that no other warning is present.
  EXPECT_EQ(analysis->warnings, expected);
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A line the engine could not search in full is named by its number, as the user finds it
// in a text or delimited file; names without end on one line stop within the time budget.
TEST(OfficeAnalysisWarnings, InterruptedSearchNamesTheLine) {
  // The long passage is on the second line in each case, after a greeting or a header row.
  const std::string interrupted =
      "« Ligne 2 » : Recherche interrompue : le texte est trop complexe pour être analysé. "
      "Relisez ce passage vous-même avant d'exporter.";
  // 8000 times 18 characters make a line of 144000, in which each title promises a list of names
  // that never ends. The third case below repeats a first name 20000 times, with no title and no
  // surname.
  const std::string titles = repeated("Messieurs Jean et ", 8'000);
  const std::pair<document::DocumentKind, std::string> cases[] = {
      {document::DocumentKind::text, "Bonjour\n" + titles + "\nAu revoir"},
      {document::DocumentKind::delimited, "nom;ville\n" + titles + ";Lyon\n"},
      {document::DocumentKind::text, "Bonjour\n" + repeated("Jean ", 20'000)},
  };
  for (const auto& [kind, text] : cases) {
    const auto analysis = analyse_office_document(text, kind, {});
    ASSERT_TRUE(analysis.has_value()) << analysis.error();
    // Exactly one: the warning is not repeated if several searches stop on the same line.
    EXPECT_EQ(std::count(analysis->warnings.begin(), analysis->warnings.end(), interrupted), 1);
  }
}

// Covers what is added around the analysis of an opened file: warnings from its conversion are put
// in front, and errors of the reader are passed on.
TEST(OfficeAnalysisInput, ConversionNoteAndReaderErrors) {
  const document::OfficeInput excel{document::DocumentKind::excel};
  const document::OpenedInput workbook{excel_workbook(), "xlsx", excel, false, {}};
  // The same workbook in all but the conversion, so any difference between the two analyses comes
  // from it.
  document::OpenedInput converted_input = workbook;
  converted_input.converted = true;
  converted_input.conversion_warnings = {"Onglet « Clients » : …"};
  const auto converted = analyse_office_input(converted_input, excel.document_kind, {});
  const auto plain = analyse_office_input(workbook, excel.document_kind, {});
  ASSERT_TRUE(converted.has_value() && plain.has_value());
  // The two more are the general note and the single conversion warning. The test stops here if
  // the count differs, since the lines below read the first two entries and skip past them.
  ASSERT_EQ(converted->warnings.size(), plain->warnings.size() + 2);
  EXPECT_EQ(converted->warnings[0], converted_workbook_note);
  EXPECT_EQ(converted->warnings[1], "Onglet « Clients » : …");
  // After those two, the warnings of the workbook itself follow unchanged and in the same order.
  EXPECT_EQ(std::vector(converted->warnings.begin() + 2, converted->warnings.end()),
            plain->warnings);

  // The text begins with the letters PK, as a ZIP archive does, but no archive follows. The error
  // must be the very one that read_office_document gives for these bytes.
  const document::OpenedInput not_a_package_input{
      "PK pas une archive", "docx", document::OfficeInput{document::DocumentKind::word}, true, {}};
  const auto not_a_package =
      analyse_office_input(not_a_package_input, document::DocumentKind::word, {});
  ASSERT_FALSE(not_a_package.has_value());
  EXPECT_EQ(not_a_package.error(),
            read_office_document("PK pas une archive", document::DocumentKind::word).error());
  // This package opens as an archive but lacks the main part. The message names the absent part
  // and mentions a password as a possible cause.
  const auto no_main_part = analyse_office_document(
      make_package({{"word/styles.xml", "<w:styles/>"}}), document::DocumentKind::word, {});
  ASSERT_FALSE(no_main_part.has_value());
  EXPECT_EQ(no_main_part.error(),
            "Document docx invalide : « word/document.xml » est absent. Le fichier est peut-être "
            "chiffré par un mot de passe.");
}

}  // namespace
}  // namespace zephane::office
