#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "damaged_pdfs.h"
#include "export/match_text.h"
#include "export/raw_content.h"
#include "export_test_support.h"
#include "office_output_fixtures.h"
#include "office_test_support.h"
#include "pdf_test_support.h"
#include "scan_test_support.h"
#include "zephane/export/verification.h"

namespace zephane::exporting {
namespace {

using testing::text_pages_pdf;
using testing::zlib_compressed;

TEST(NormalizeForMatch, FoldsAndJoinsTheGroupsOfNumbers) {
  const struct {
    const char* text;
    const char* normalised;
  } cases[] = {
      {"06 12 34 56 78", "0612345678"},
      {"06.12.34.56.78", "0612345678"},
      {"0612345678", "0612345678"},
      {"12-03-2020", "12032020"},
      {"1 - 2", "12"},
      {"1\xC2\xA0\x32", "12"},  // a no-break space between digits
      {"06 12 34 56 78 12 rue", "061234567812 rue"},
      {"\xC3\x89LODIE", "elodie"},
      {"L\xE2\x80\x99\xC3\xA9t\xC3\xA9", "l'ete"},
      {"  Jean \t Dupont ", " jean dupont "},
      {"Jean\u00A0\u00A0Dupont", "jean dupont"},
      {"Jean-Pierre Martin.", "jean-pierre martin."},
      {"n\xC2\xB0 12 - B", "n\xC2\xB0 12 - b"},  // the separators do not stand between digits
      {"3 -\n4", "3 - 4"},                       // a line break is no separator of a number
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_for_match(c.text), c.normalised) << c.text;
}

TEST(WholeWordSearch, NeedsNoLetterOrDigitOnEitherSide) {
  const struct {
    const char* haystack;
    const char* needle;
    bool found;
  } cases[] = {
      {"duponts", "dupont", false},
      {"dupont-martin", "dupont", true},
      {"<w:t>dupont</w:t>", "dupont", true},
      {"dupont", "dupont", true},
      {"m. dupont.", "dupont", true},
      {"adupont", "dupont", false},
      {"\u00E9dupont", "dupont", false},  // an accented letter before it
      {"bananas ana", "ana", true},       // found after overlapping misses
      {"bananas", "ana", false},
      {"061234567812 rue", "0612345678", false},
      {"tel 0612345678.", "0612345678", true},
      {"anything", "", false},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> value{c.needle};
    EXPECT_EQ(!WholeWordSearch(value).found_in(c.haystack).empty(), c.found)
        << c.haystack << " / " << c.needle;
  }
}

// Searched together, values sharing starts, ends or letters are each found as alone.
TEST(WholeWordSearch, ManyValuesAtOnceAsEachAlone) {
  const std::vector<std::string> values = {"ana",           "anas",   "bananas", "dupont",
                                           "dupont-martin", "martin", "",        "m. dupont",
                                           "0612345678",    "ana"};
  const WholeWordSearch search(values);
  EXPECT_EQ(search.found_in("bananas ana, m. dupont-martin"),
            (std::vector<std::size_t>{0, 2, 3, 4, 5, 7, 9}));
  EXPECT_EQ(search.found_in("tel 061234567812, anas"), (std::vector<std::size_t>{1}));
  EXPECT_TRUE(search.found_in("").empty());
}

// Values searched for, each written as the document writes it.
std::vector<CheckedValue> written_as(
    std::initializer_list<std::pair<std::string, std::string>> values) {
  std::vector<CheckedValue> checked;
  for (const auto& [value, written] : values) {
    checked.push_back({value, written, detect::Category::personne});
  }
  return checked;
}

document::Detection detection(std::string id, std::string text) {
  document::Detection d;
  d.id = std::move(id);
  d.text = std::move(text);
  return d;
}

TEST(VerificationValues, TreatedTextsWithoutZonesCellsOrValuesLeftElsewhere) {
  std::vector<document::Detection> detections = {
      detection("p1-1", "Jean Dupont"),    detection("p1-2", "Martin"),
      detection("p1-3", "MARTIN"),  // left unticked: Martin stays in the document
      detection("p1-4", "Zone"),           detection("b1-c1", "Cellule"),
      detection("p2-1", "06 12 34 56 78"),
  };
  detections[3].area = document::Box{0, 0, 10, 10};
  detections[4].cell = "0!A1";
  const DetectionIds ids = {"p1-1", "p1-2", "p1-4", "b1-c1", "p2-1", "absent"};
  EXPECT_EQ(verification_candidates(detections, ids),
            (std::vector<SearchText>{{"Jean Dupont", detect::Category::personne},
                                     {"06 12 34 56 78", detect::Category::personne}}));
  EXPECT_TRUE(verification_candidates(detections, {}).empty());
}

TEST(VerificationValues, NormalisedSortedOnceAndLongEnoughAsFirstWritten) {
  const auto as_name = [](const char* text) {
    return SearchText{text, detect::Category::personne};
  };
  const std::vector<SearchText> candidates = {as_name("Élodie"),
                                              as_name("ELODIE"),
                                              {"06.12.34.56.78", detect::Category::telephone},
                                              as_name("Al"),
                                              as_name("a-b"),
                                              as_name("J.-P."),
                                              as_name(" Ana "),
                                              {"06 12 34 56 78", detect::Category::telephone}};
  EXPECT_EQ(
      verification_values(candidates),
      (std::vector<CheckedValue>{{" ana ", "Ana", detect::Category::personne},
                                 {"0612345678", "06.12.34.56.78", detect::Category::telephone},
                                 {"elodie", "Élodie", detect::Category::personne}}));
}

// --- Office and text outputs ---

std::string word_package(const std::string& body, const std::string& core = "") {
  std::vector<office::ZipEntry> members = {
      {"[Content_Types].xml", "<Types/>"},
      {"word/document.xml", "<w:document xmlns:w=\"urn:w\"><w:body><w:p><w:r><w:t>" + body +
                                "</w:t></w:r></w:p></w:body></w:document>"},
  };
  if (!core.empty()) members.push_back({"docProps/core.xml", core});
  return office::testing::make_package(members);
}

TEST(OfficeVerification, FindsValuesInBlocksAndInEveryMarkupMember) {
  const std::vector<CheckedValue> values =
      written_as({{"dupont", "Dupont"}, {"jean martin", "Jean Martin"}, {"l'ete", "L'été"}});
  // "Dupont" in the text and in a property; "Jean Martin" only in an attribute, written
  // with a character reference; "L'été" nowhere.
  const std::string bytes = word_package("Madame Dupont-Durand",
                                         "<cp:coreProperties xmlns:cp=\"urn:cp\" "
                                         "auteur=\"Jean&#x20;Martin\">Dupont</cp:coreProperties>");
  const Result<Verification> verification =
      verify_office_output(bytes, document::DocumentKind::word, values);
  ASSERT_TRUE(verification) << verification.error();
  EXPECT_FALSE(verification->ok);
  EXPECT_EQ(verification->checked_values, 3u);
  EXPECT_EQ(verification->problems,
            (std::vector<std::string>{
                "« Dupont » est encore présent dans le document produit (Document).",
                "« Jean Martin » est encore présent dans le document produit."}));
}

// A section number "8.2.1.1" treated in the text shares its digits with a style id and a
// list reference: those name parts for the program, and are not searched for numbers.
TEST(OfficeVerification, IdentifierAttributesAreNotSearchedForNumbers) {
  const auto styled = [](const std::string& body, const std::string& style_name) {
    return office::testing::make_package({
        {"[Content_Types].xml", "<Types/>"},
        {"word/document.xml",
         "<w:document xmlns:w=\"urn:w\"><w:body><w:p w:rsidR=\"8211\"><w:pPr>"
         "<w:pStyle w:val=\"8211\"/><w:numPr><w:numId w:val=\"8211\"/></w:numPr></w:pPr>"
         "<w:r><w:t>" +
             body + "</w:t></w:r></w:p></w:body></w:document>"},
        {"word/styles.xml",
         "<w:styles xmlns:w=\"urn:w\"><w:style w:styleId=\"8211\"><w:name "
         "w:val=\"" +
             style_name + "\"/></w:style></w:styles>"},
    });
  };
  const std::vector<CheckedValue> values = written_as({{"8211", "8.2.1.1"}});
  struct Case {
    const char* body;
    const char* style_name;
    const char* problem;  // none when ok
  };
  // The style's name is what Word shows the user: it is searched.
  for (const Case& test :
       {Case{"Voir [NUMERO_1]", "Titre 4", nullptr},
        Case{"Voir 8.2.1.1", "Titre 4",
             "« 8.2.1.1 » est encore présent dans le document produit (Document)."},
        Case{"Voir [NUMERO_1]", "8.2.1.1",
             "« 8.2.1.1 » est encore présent dans le document produit."}}) {
    SCOPED_TRACE(std::string(test.body) + " / " + test.style_name);
    const Result<Verification> verification = verify_office_output(
        styled(test.body, test.style_name), document::DocumentKind::word, values);
    ASSERT_TRUE(verification) << verification.error();
    EXPECT_EQ(verification->ok, test.problem == nullptr);
    if (test.problem != nullptr) {
      EXPECT_EQ(verification->problems, std::vector<std::string>{test.problem});
    }
  }
  // Other values are still searched in every attribute.
  const Result<Verification> word = verify_office_output(
      styled("Rien", "Titre 4"), document::DocumentKind::word, written_as({{"titre", "Titre"}}));
  ASSERT_TRUE(word) << word.error();
  EXPECT_FALSE(word->ok);
}

// The problem names where the value stands: the block that shows it, else nothing.
TEST(OfficeVerification, APlantedCopyInAnUntouchedPartIsFound) {
  const std::map<std::string, std::string> places = {{"docx", " (Document)"},
                                                     {"xlsx", " (feuille « Clients », cellule A2)"},
                                                     {"pptx", " (Diapositive 1)"}};
  for (office::testing::OfficeFixture fixture : office::testing::office_fixtures()) {
    fixture.members.push_back({"customXml/item9.xml", "<note>Jean Dupont</note>"});
    const Result<Verification> verification =
        verify_office_output(office::testing::make_package(fixture.members), fixture.kind,
                             written_as({{"jean dupont", "Jean Dupont"}}));
    ASSERT_TRUE(verification) << verification.error();
    EXPECT_EQ(verification->problems,
              (std::vector<std::string>{"« Jean Dupont » est encore présent dans le document "
                                        "produit" +
                                        places.at(fixture.extension) + "."}))
        << fixture.extension;
  }
}

TEST(OfficeVerification, TextFilesAreSearchedLineByLine) {
  const std::vector<CheckedValue> values =
      written_as({{"0612345678", "06 12 34 56 78"}, {"dupont", "Dupont"}, {"durand", "Durand"}});
  const Result<Verification> verification =
      verify_office_output("Nom;T\xC3\xA9l\xC3\xA9phone\r\nDUPONT;06.12.34.56.78\r\nDurandal;x\r\n",
                           document::DocumentKind::delimited, values);
  ASSERT_TRUE(verification) << verification.error();
  EXPECT_EQ(verification->problems,
            (std::vector<std::string>{
                "« 06 12 34 56 78 » est encore présent dans le document produit (ligne 2).",
                "« Dupont » est encore présent dans le document produit (ligne 2)."}));
}

TEST(OfficeVerification, NothingToSearchStillReadsTheOutputBack) {
  const Result<Verification> clean =
      verify_office_output(word_package("Rien"), document::DocumentKind::word, {});
  ASSERT_TRUE(clean) << clean.error();
  EXPECT_EQ(*clean, (Verification{.ok = true, .checked_values = 0, .problems = {}}));

  const Result<Verification> broken =
      verify_office_output("pas une archive", document::DocumentKind::word, {});
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("Ce fichier n'est pas un document Office valide"))
      << broken.error();
}

// --- PDF outputs ---

TEST(PdfVerification, EachPageThenTheRawContentValueByValue) {
  // "Dupont" readable on pages 1 and 3 and in the content streams; "Ana" on page 2 is too
  // short for the raw content; the telephone, grouped, is found in both.
  const std::string pdf =
      text_pages_pdf({{"M. Dupont"}, {"Ana", "06 12 34 56 78"}, {"Signature : DUPONT"}});
  const std::vector<CheckedValue> values = written_as({{"0612345678", "06.12.34.56.78"},
                                                       {"ana", "Ana"},
                                                       {"dupont", "Dupont"},
                                                       {"martin", "Martin"}});
  const Result<Verification> verification =
      verify_pdf_output(pdf::testing::shared_engine(), pdf, values, {});
  ASSERT_TRUE(verification) << verification.error();
  EXPECT_EQ(verification->checked_values, 4u);
  EXPECT_EQ(verification->problems,
            (std::vector<std::string>{
                "« 06.12.34.56.78 » est encore lisible dans le texte de la page 2.",
                "« 06.12.34.56.78 » apparaît encore dans le contenu brut du fichier.",
                "« Ana » est encore lisible dans le texte de la page 2.",
                "« Dupont » est encore lisible dans le texte de la page 1.",
                "« Dupont » est encore lisible dans le texte de la page 3.",
                "« Dupont » apparaît encore dans le contenu brut du fichier."}));
  EXPECT_EQ(verification->categories, std::vector<detect::Category>{detect::Category::personne});
}

// The raw search reads the file as a reader would: the strings of its objects and of its
// content streams as they decode, and its metadata; never the names, keys, numbers and
// operators around them, nor font programs.
TEST(PdfVerification, TheRawSearchLooksWhereTextCanBeReadBack) {
  pdf::testing::PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int font = file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  const int page = file.add("<< /Type /Page /Parent " + std::to_string(pages) +
                            " 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 " +
                            std::to_string(font) + " 0 R >> >> >>");
  // Not drawn: only the raw search can see these.
  file.add_stream("/Filter /FlateDecode",
                  zlib_compressed("BT /F1 12 Tf 0 0 4567 re f (Jean Dupont) Tj "
                                  "<4A65616E204D617274696E> Tj <1234> Tj ET"));
  file.add("<< /FT /Tx /T (\\376\\377\\000G\\000a\\000r\\000\\347\\000o\\000n) >>");
  file.add_stream("/Type /Metadata /Subtype /XML",
                  "<x:xmpmeta><dc:creator>H\xC3\xA9l\xC3\xA8ne Petit</dc:creator></x:xmpmeta>");
  file.add_stream("/Length1 40 /Filter /FlateDecode",
                  zlib_compressed("/Notice (Copyright Calibri) readonly def"));
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  const std::vector<CheckedValue> values = written_as({{"1234", "1234"},
                                                       {"4567", "4567"},
                                                       {"calibri", "Calibri"},
                                                       {"copyright", "Copyright"},
                                                       {"garcon", "Garçon"},
                                                       {"helene petit", "Hélène Petit"},
                                                       {"jean dupont", "Jean Dupont"},
                                                       {"jean martin", "Jean Martin"},
                                                       {"parent", "Parent"},
                                                       {"roman", "Roman"}});
  const Result<Verification> verification =
      verify_pdf_output(pdf::testing::shared_engine(), file.bytes(catalog), values, {});
  ASSERT_TRUE(verification) << verification.error();
  EXPECT_EQ(verification->problems,
            (std::vector<std::string>{
                "« Garçon » apparaît encore dans le contenu brut du fichier.",
                "« Hélène Petit » apparaît encore dans le contenu brut du fichier.",
                "« Jean Dupont » apparaît encore dans le contenu brut du fichier.",
                "« Jean Martin » apparaît encore dans le contenu brut du fichier."}));
}

TEST(PdfVerification, ACleanOutputIsOk) {
  const Result<Verification> verification = verify_pdf_output(
      pdf::testing::shared_engine(), text_pages_pdf({{"[PERSONNE_1] habite [LIEU_1]"}}, true),
      written_as({{"dupont", "Dupont"}, {"paris", "Paris"}}), {});
  ASSERT_TRUE(verification) << verification.error();
  EXPECT_EQ(*verification, (Verification{.ok = true, .checked_values = 2, .problems = {}}));
}

TEST(PdfVerification, AnUnreadableOutputOrPageFailsTheVerification) {
  const Result<Verification> unreadable =
      verify_pdf_output(pdf::testing::shared_engine(), "pas un PDF", {}, {});
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(unreadable.error().starts_with("PDF illisible")) << unreadable.error();

  // The tree counts a second page it does not hold: the walk must not stop there as if the
  // document ended.
  pdf::testing::PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int font = file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const int contents = file.add_stream("", "BT /F1 12 Tf 50 100 Td (Dupont) Tj ET");
  const int page =
      file.add("<< /Type /Page /Parent " + std::to_string(pages) +
               " 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 " + std::to_string(font) +
               " 0 R >> >> /Contents " + std::to_string(contents) + " 0 R >>");
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 2 >>");
  const Result<Verification> missing_page =
      verify_pdf_output(pdf::testing::shared_engine(), file.bytes(catalog), {}, {});
  ASSERT_FALSE(missing_page);
  EXPECT_TRUE(missing_page.error().starts_with("Texte : ")) << missing_page.error();
}

// A page whose content stops decoding part of the way may hide a value past the damage: it
// is never verified as clean.
TEST(PdfVerification, APageThatCannotBeReadWholeIsAProblem) {
  const std::string pdf =
      text_pages_pdf({{"[PERSONNE_1]"}, {"Madame Martine Dubreuil", "[PERSONNE_1]"}}, true);
  const Result<Verification> verification = verify_pdf_output(
      pdf::testing::shared_engine(), pdf::testing::with_page_content_damaged(pdf, 1),
      written_as({{"dubreuil", "Dubreuil"}}), {});
  ASSERT_TRUE(verification) << verification.error();
  EXPECT_FALSE(verification->ok);
  EXPECT_EQ(verification->problems,
            std::vector<std::string>{
                "Le texte de la page 2 n'a pas pu être lu en entier : son contenu est endommagé."});
}

TEST(PdfVerification, OcrPagesAreReadAgain) {
  const std::string scan = pdf::testing::scanned_pdf(
      pdf::testing::rendered_pixels(pdf::testing::french_letter_pdf()), 400, 120);
  const std::vector<CheckedValue> values =
      written_as({{"besancon", "Besançon"}, {"helene garcon", "Hélène Garçon"}, {"lyon", "Lyon"}});
  const std::vector<std::uint16_t> ocr_pages = {0};
  const Result<Verification> verification =
      verify_pdf_output(pdf::testing::shared_engine(), scan, values, ocr_pages);
  ASSERT_TRUE(verification) << verification.error();
  EXPECT_EQ(
      verification->problems,
      (std::vector<std::string>{"« Besançon » est encore lisible (OCR) sur la page 1.",
                                "« Hélène Garçon » est encore lisible (OCR) sur la page 1."}));

  const std::vector<std::uint16_t> beyond = {3};
  const Result<Verification> no_page =
      verify_pdf_output(pdf::testing::shared_engine(), scan, values, beyond);
  ASSERT_FALSE(no_page);
  EXPECT_TRUE(no_page.error().starts_with("Page : ")) << no_page.error();
}

TEST(RawContent, StreamsAreInflatedWithinTheirCaps) {
  const auto flate_stream = [](const std::string& data) {
    return "<< /Filter /FlateDecode >>\nstream\r\n" + data + "\nendstream\n";
  };
  const std::string file = "1 0 obj\n<< /Title (Dossier) >>\nendobj\n" +
                           flate_stream(zlib_compressed("(" + std::string(2000, 'a') + ") Tj")) +
                           flate_stream(zlib_compressed("(Dupont) Tj")) +
                           flate_stream("not zlib data") +
                           "<< >>\nstream\n(Martin) Tj\nendstream\n" +
                           flate_stream(zlib_compressed("(Garcon) Tj").substr(0, 8));
  const auto pieces = [&](const detail::InflateLimits& limits) {
    std::vector<std::string> texts;
    detail::for_each_raw_piece(file, limits,
                               [&](std::string_view piece) { texts.emplace_back(piece); });
    return texts;
  };
  // The objects' strings, then each stream's; damaged data gives nothing, a stream cut
  // short what it inflated.
  const std::vector<std::string> whole = pieces({});
  ASSERT_EQ(whole.size(), 5u);
  EXPECT_EQ(whole[0], "Dossier\n");
  EXPECT_EQ(whole[1], std::string(2000, 'a') + "\n");
  EXPECT_EQ(whole[2], "Dupont\n");
  EXPECT_EQ(whole[3], "Martin\n");
  EXPECT_TRUE(whole[4].starts_with("Garc")) << whole[4];
  // Cut at 1000 bytes a stream, then nothing past 1003 bytes in all.
  EXPECT_EQ(
      pieces({.per_stream = 1000, .total = 1003}),
      (std::vector<std::string>{"Dossier\n", std::string(999, 'a') + "\n", "Du\n", "Martin\n"}));
}

}  // namespace
}  // namespace zephane::exporting
