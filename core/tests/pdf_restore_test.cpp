/*
 * Replaces values by labels on small generated pages, restores them from a correspondence table,
 * and reads the result back with pdftotext, qpdf and the engine's own characters. Some tests write
 * the labels straight into the page content instead, to control exactly which text objects the
 * restorer meets. The helpers record a failure and return something empty when a step is refused,
 * so a test goes on to its own checks. The last tests cover files that must be refused whole.
 */
#include "zephane/pdf/pdf_restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "damaged_pdfs.h"
#include "export_test_support.h"
#include "pdf_readers.h"
#include "pdf_redactions.h"
#include "pdf_test_support.h"
#include "restore_test_support.h"
#include "zephane/pdf/masking_writer.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using document::ExportMode;
using document::Redaction;
using table::Correspondence;
using table::RestoreReport;
using testing::chars_of;
using testing::one_page_pdf;
using testing::pdftotext_of;
using testing::qdf_of;
using testing::redaction_of;
using testing::shared_engine;
using testing::without_white_space;

// Serves both directions: as the text to find when masking and as the text to bring back when
// restoring. A test can therefore mask one value and restore another under the same label.
struct Treated {
  std::string value;
  std::string label;
};

// The page pseudonymised by the export's writer: each value under its label.
std::string pseudonymised(const std::string& pdf, const std::vector<Treated>& treated) {
  const std::vector<PageChar> chars = chars_of(pdf);
  std::vector<Redaction> redactions;
  // All ranges index the one list read from the untouched page. Only the first occurrence of a
  // value is masked, so a short value such as "A" must not appear earlier in the page's text.
  for (const Treated& t : treated) redactions.push_back(redaction_of(chars, t.value, t.label));
  Result<MaskedPdf> out =
      write_masked_pdf(shared_engine(), pdf, redactions, ExportMode::pseudonymiser);
  EXPECT_TRUE(out) << out.error();
  return out ? out->bytes : std::string();
}

// The category is the same for each entry, even for [LIEU_1], and other tests leave it empty: the
// label alone links an entry to the page.
std::vector<Correspondence> table_of(const std::vector<Treated>& treated) {
  std::vector<Correspondence> entries;
  for (const Treated& t : treated) entries.push_back({t.label, "Nom de personne", {t.value}});
  return entries;
}

table::RestoredFile restored(const std::string& pdf, const std::vector<Correspondence>& entries) {
  Result<table::RestoredFile> out = regenerate_pdf(shared_engine(), pdf, entries);
  EXPECT_TRUE(out) << out.error();
  return out ? std::move(*out) : table::RestoredFile{};
}

// White space is dropped on both sides because pdftotext may space or break the lines differently.
// "Jean Dupont" thus matches "JeanDupont", and a match says nothing about layout.
bool reads(const std::string& pdf, const std::string& text) {
  return without_white_space(pdftotext_of(pdf)).find(without_white_space(text)) !=
         std::string::npos;
}

TEST(PdfRestore, ValuesComeBackInPlaceOfTheirLabels) {
  const std::string source =
      one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (Le client Jean Dupont habite Lyon.) Tj ET "
                               "BT /F2 10 Tf 72 660 Td (Dossier suivi par Martin.) Tj ET"});
  const std::vector<Treated> treated = {{"Jean Dupont", "[PERSONNE_1]"}, {"Lyon", "[LIEU_1]"}};
  const std::string pdf = pseudonymised(source, treated);
  // Without a label in place at this point, finding the value later would prove nothing about the
  // restoration.
  ASSERT_TRUE(reads(pdf, "[PERSONNE_1]")) << pdftotext_of(pdf);

  const table::RestoredFile out = restored(pdf, table_of(treated));
  EXPECT_EQ(out.report, (RestoreReport{.replaced = 2, .unknown = {}}));
  EXPECT_TRUE(reads(out.bytes, "Jean Dupont")) << pdftotext_of(out.bytes);
  // Where the value stood, since its label was written at the value's origin.
  const auto origin_of = [](const std::string& bytes, const std::string& first) {
    // "J" stands only once on the page, so the first match is the start of the value in both the
    // source and the restored copy.
    for (const PageChar& c : chars_of(bytes)) {
      if (c.text == first && c.origin) return *c.origin;
    }
    return std::array<float, 2>{};
  };
  const std::array<float, 2> before = origin_of(source, "J");
  const std::array<float, 2> after = origin_of(out.bytes, "J");
  EXPECT_NEAR(after[0], before[0], 0.5);
  EXPECT_NEAR(after[1], before[1], 0.5);
  EXPECT_TRUE(reads(out.bytes, "Lyon")) << pdftotext_of(out.bytes);
  EXPECT_TRUE(reads(out.bytes, "Dossier suivi par Martin.")) << pdftotext_of(out.bytes);
  // The name is searched without its brackets or number, so a label only partly removed would also
  // fail.
  EXPECT_FALSE(reads(out.bytes, "PERSONNE")) << pdftotext_of(out.bytes);
  EXPECT_FALSE(reads(out.bytes, "LIEU")) << pdftotext_of(out.bytes);
  // The light boxes stay under the values, which are drawn last, in dark grey.
  const std::string raw = qdf_of(out.bytes);
  // Content is painted in the order it is written, so a box that came after the value would cover
  // it. The colours are searched as text: the leading zero, absent here and present in the value's
  // colour, has to match what the file holds.
  const std::size_t box = raw.find(".9098 .9255 .9569 rg");
  const std::size_t value = raw.find("0.0784 0.0784 0.0784 rg");
  ASSERT_NE(box, std::string::npos);
  ASSERT_NE(value, std::string::npos);
  EXPECT_LT(box, value);
  EXPECT_NE(raw.find("/BaseFont /Helvetica"), std::string::npos);
}

TEST(PdfRestore, ValuesOutsideWindows1252AreDrawnInAnEmbeddedFont) {
  const std::string source = one_page_pdf(
      {.content = "BT /F1 12 Tf 72 700 Td (Client Alpha, client Beta et client Gamma.) Tj ET"});
  const std::string pdf = pseudonymised(
      source, {{"Alpha", "[PERSONNE_1]"}, {"Beta", "[PERSONNE_2]"}, {"Gamma", "[PERSONNE_3]"}});
  // Each name has letters that Windows-1252 lacks, such as Ł, ő or the Cyrillic ones. The source
  // page holds plain Latin names instead, since only the table needs to carry these values.
  const std::vector<Treated> real = {{"Łukasz Żółć", "[PERSONNE_1]"},
                                     {"Ődön Győri", "[PERSONNE_2]"},
                                     {"Иван Петров", "[PERSONNE_3]"}};

  const table::RestoredFile out = restored(pdf, table_of(real));
  EXPECT_EQ(out.report.replaced, 3u);
  for (const Treated& t : real)
    EXPECT_TRUE(reads(out.bytes, t.value)) << t.value << pdftotext_of(out.bytes);
  // The temporary folder object lives until the end of the full statement, so it outlasts the
  // command that reads its file. Error output is kept so that a failure shows why.
  const std::string fonts = testing::command_output(
      "pdffonts " + testing::quoted(testing::TempFolder().write("out.pdf", out.bytes)) + " 2>&1");
  EXPECT_NE(fonts.find("DejaVu Sans"), std::string::npos) << fonts;
}

TEST(PdfRestore, AValueNoFontCanDrawLeavesItsLabelAndIsReported) {
  const std::string pdf = pseudonymised(
      one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (Client A et client B.) Tj ET"}),
      {{"A", "[PERSONNE_1]"}, {"B", "[PERSONNE_2]"}});
  const table::RestoredFile out =
      restored(pdf, table_of({{"山田太郎", "[PERSONNE_1]"}, {"Durand", "[PERSONNE_2]"}}));
  // The label has an entry, so it counts as undrawn and not as unknown, and it does not stop
  // "Durand" from being restored. The reports in the other tests leave this list out, which makes
  // them expect it empty.
  EXPECT_EQ(out.report, (RestoreReport{.replaced = 1, .unknown = {}, .undrawn = {"[PERSONNE_1]"}}));
  EXPECT_TRUE(reads(out.bytes, "[PERSONNE_1]")) << pdftotext_of(out.bytes);
  EXPECT_TRUE(reads(out.bytes, "Durand")) << pdftotext_of(out.bytes);
}

TEST(PdfRestore, UnknownLabelsStayAndAreListedOnceInTheirOrder) {
  const std::string pdf = testing::helvetica_pages_pdf(
      {"BT /F1 12 Tf 72 700 Td ([LIEU_1]) Tj ET BT /F1 12 Tf 72 680 Td ( [LIEU_2] ) Tj ET "
       "BT /F1 12 Tf 72 660 Td ([PERSONNE_1]) Tj ET",
       "BT /F1 12 Tf 72 700 Td ([LIEU_1]) Tj ET"});
  // The lower-case key still finds [PERSONNE_1], and the spaces drawn around [LIEU_2] do not
  // appear in the report.
  const table::RestoredFile out = restored(pdf, {{"[personne_1]", "Nom de personne", {"Durand"}}});
  EXPECT_EQ(out.report, (RestoreReport{.replaced = 1, .unknown = {"[LIEU_2]", "[LIEU_1]"}}));
  EXPECT_TRUE(reads(out.bytes, "Durand"));
  EXPECT_TRUE(reads(out.bytes, "[LIEU_1]"));

  // With no entries at all, each label is unknown. The expected order is that of the first page
  // taken from its last text to its first, and the second [LIEU_1], on the next page, adds
  // nothing.
  const table::RestoredFile empty = restored(pdf, {});
  EXPECT_EQ(empty.report,
            (RestoreReport{.replaced = 0, .unknown = {"[PERSONNE_1]", "[LIEU_2]", "[LIEU_1]"}}));
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), empty.bytes);
  ASSERT_TRUE(document);
  // A file where nothing was replaced still comes back with both its pages. A failed count reads
  // as 0 and fails here.
  EXPECT_EQ(document->page_count().value_or(0), 2u);
}

TEST(PdfRestore, OnlyTextObjectsThatAreWholeLabelsAreRestored) {
  // Only the last text is restored. The others have a word after the label, lower-case letters, a
  // digit in the name, or an underscore inside it.
  const std::string pdf =
      one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td ([PERSONNE_1] et) Tj ET "
                               "BT /F1 12 Tf 72 680 Td ([Personne_1]) Tj ET "
                               "BT /F1 12 Tf 72 660 Td ([PERSONNE2_1]) Tj ET "
                               "BT /F1 12 Tf 72 640 Td ([CARTE_BANCAIRE_1]) Tj ET "
                               "BT /F1 12 Tf 72 620 Td ([PERSONNE_1]) Tj ET"});
  const table::RestoredFile out =
      restored(pdf, {{"[PERSONNE_1]", "", {"Durand"}},
                     {"[CARTE_BANCAIRE_1]", "", {"4970 1012 3456 7890"}},
                     {" [PERSONNE2_1]", "", {"Martin"}}});
  // The texts left alone are not listed as unknown either, because they are not taken for labels.
  // This holds for [CARTE_BANCAIRE_1] although the table has an entry for it.
  EXPECT_EQ(out.report, (RestoreReport{.replaced = 1, .unknown = {}}));
  const std::string text = pdftotext_of(out.bytes);
  // The raw text is searched here, spaces included, because the space in "[PERSONNE_1] et" is part
  // of what must survive.
  for (const char* kept :
       {"[PERSONNE_1] et", "[Personne_1]", "[PERSONNE2_1]", "[CARTE_BANCAIRE_1]", "Durand"}) {
    EXPECT_NE(text.find(kept), std::string::npos) << kept << " in " << text;
  }
}

// The font size and right edge of the characters drawn from `first` on, up to `last`.
struct Drawn {
  // Taken from the first character alone.
  float size = 0;
  float right = 0;
};
Drawn drawn(const std::string& pdf, const std::string& first, const std::string& last) {
  Drawn out;
  bool inside = false;
  for (const PageChar& c : chars_of(pdf)) {
    // Skipped before the box is read below, so that only characters really drawn count towards the
    // edge.
    if (c.generated) continue;
    if (!inside && c.text == first) {
      inside = true;
      out.size = c.font_size;
    }
    if (inside) out.right = std::max(out.right, (*c.box)[2]);
    // Tested after the edge is updated, so the last character is included, and equal first and
    // last letters measure a single character. The search stops at the first match: from "M" to
    // "l" it ends inside "Rochefoucauld", which is enough when only the size is wanted.
    if (inside && c.text == last) break;
  }
  return out;
}

TEST(PdfRestore, ValuesFitTheirBoxes) {
  const std::string source = one_page_pdf(
      {.content =
           "BT /F1 12 Tf 72 700 Td (Client AB ici.) Tj ET BT /F1 12 Tf 72 670 Td (Client EF) Tj ET "
           "BT /F1 2 Tf 72 650 Td (CD) Tj ET"});
  const std::string pdf = pseudonymised(
      source, {{"AB", "[PERSONNE_1]"}, {"EF", "[PERSONNE_3]"}, {"CD", "[PERSONNE_2]"}});
  Result<PdfDocument> labelled = open_pdf_bytes(shared_engine(), pdf);
  ASSERT_TRUE(labelled);
  // Read before the restoration, since the box drawn for the label is the room its value must fit.
  // The first area is taken below as the one of "AB".
  const std::vector<FilledArea> boxes = *labelled->filled_areas(0);
  ASSERT_EQ(boxes.size(), 3u);

  const table::RestoredFile out =
      restored(pdf, {{"[PERSONNE_1]", "", {"Dupont"}},
                     {"[PERSONNE_2]", "", {"X"}},
                     {"[PERSONNE_3]", "", {"Marie-Christine de La Rochefoucauld-Montbel"}}});
  // The long name counts as replaced too: a value that reaches the smallest size is still drawn,
  // and its label does not stay.
  ASSERT_EQ(out.report.replaced, 3u);
  // Smaller than its label, within its box less 2 points.
  const Drawn shrunk = drawn(out.bytes, "D", "t");
  // The bounds lie between the 12 points of the source text and the floor of 3, so the value must
  // have shrunk without reaching that floor.
  EXPECT_LT(shrunk.size, 11.5f);
  EXPECT_GT(shrunk.size, 3.0f);
  // The 2 points are shared between the sides, one at the right edge, with 0.05 for rounding.
  EXPECT_LE(shrunk.right, boxes[0].box[2] - 1 + 0.05f);
  // Never below 3 points, nor, when it fits, below 4.
  EXPECT_NEAR(drawn(out.bytes, "M", "l").size, 3.0f, 0.01);
  // The source text was only 2 points high, yet a value this short is drawn at 4.
  EXPECT_NEAR(drawn(out.bytes, "X", "X").size, 4.0f, 0.01);
  EXPECT_TRUE(reads(out.bytes, "Dupont"));
}

TEST(PdfRestore, TurnedTextAndPagesGetTheirValuesWhereTheLabelsWere) {
  // Three ways for page and display coordinates to differ: a text matrix turned by 90 degrees, a
  // page shown turned, and a 612 by 792 page whose lower left corner is at (100, 100) and not at
  // the origin.
  const std::vector<testing::PageParts> pages = {
      {.content = "BT /F1 12 Tf 0 1 -1 0 300 200 Tm (Client AB ici.) Tj ET"},
      {.content = "BT /F1 12 Tf 150 700 Td (Client AB ici.) Tj ET", .page_entries = "/Rotate 90"},
      {.content = "BT /F1 12 Tf 150 700 Td (Client AB ici.) Tj ET",
       .media_box = "[100 100 712 892]"},
  };
  for (const testing::PageParts& parts : pages) {
    SCOPED_TRACE(parts.content + parts.page_entries + parts.media_box);
    const std::string source = one_page_pdf(parts);
    const std::vector<PageChar> before = chars_of(source);
    // A reference into the list above, which must stay alive and unchanged until the last
    // comparison of this round.
    const PageChar& first = *std::ranges::find(before, std::string("A"), &PageChar::text);
    const std::string pdf = pseudonymised(source, {{"AB", "[PERSONNE_1]"}});
    const table::RestoredFile out = restored(pdf, {{"[PERSONNE_1]", "", {"Dupont"}}});
    ASSERT_EQ(out.report.replaced, 1u);
    EXPECT_TRUE(reads(out.bytes, "Dupont")) << pdftotext_of(out.bytes);
    const std::vector<PageChar> after = chars_of(out.bytes);
    const auto value = std::ranges::find(after, std::string("D"), &PageChar::text);
    ASSERT_NE(value, after.end());
    // "A" and "D" are different letters, but each is the first of its value, so angle and origin
    // must agree whatever the widths.
    EXPECT_NEAR(value->angle, first.angle, 0.5);
    EXPECT_NEAR((*value->origin)[0], (*first.origin)[0], 0.5);
    EXPECT_NEAR((*value->origin)[1], (*first.origin)[1], 0.5);
  }
}

TEST(PdfRestore, AnEntryWithoutValuesRemovesItsLabel) {
  const std::string pdf = one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td ([PERSONNE_1]) Tj ET"});
  // An entry with an empty list differs from a missing entry: the label is erased and counted as
  // replaced, where a missing one would leave it on the page and list it as unknown.
  const table::RestoredFile out = restored(pdf, {{"[PERSONNE_1]", "", {}}});
  EXPECT_EQ(out.report.replaced, 1u);
  EXPECT_FALSE(reads(out.bytes, "PERSONNE"));
}

// A restored copy never lacks a page or content the user cannot see is missing: a page whose
// content stream fails to decompress, or that the page tree lost, is refused by its number.
TEST(PdfRestore, APageThatCannotBeReadWholeIsRefusedByItsNumber) {
  const std::string source = exporting::testing::text_pages_pdf(
      {{"Madame Dubreuil"}, {"Madame Dubreuil"}, {"Madame Dubreuil"}}, true);
  std::vector<Redaction> redactions;
  for (std::uint16_t page = 0; page < 3; ++page) {
    // The page is given twice, once to read the characters and once for the redaction, and the two
    // must agree because the indices count within that page.
    redactions.push_back(
        redaction_of(chars_of(source, page), "Dubreuil", std::string("[PERSONNE_1]"), page));
  }
  Result<MaskedPdf> written =
      write_masked_pdf(shared_engine(), source, redactions, ExportMode::pseudonymiser);
  ASSERT_TRUE(written) << written.error();
  const std::string& whole = written->bytes;
  const std::vector<Correspondence> entries = {{"[PERSONNE_1]", "Nom de personne", {"Dubreuil"}}};
  // The undamaged file restores on its three pages, so the refusals below come from the damage
  // alone.
  EXPECT_EQ(restored(whole, entries).report.replaced, 3u);

  // The helper counts pages from 0 and the message from 1, so damaging page 1 must name page 2.
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {testing::with_page_content_damaged(whole, 1),
       "PDF illisible : page 2 : contenu incomplet (fichier endommagé ou tronqué)"},
      {testing::with_last_page_out_of_tree(whole),
       "PDF illisible : page 3 : absente de l'arbre des pages du fichier (fichier endommagé)"},
  };
  for (const auto& c : cases) {
    const Result<table::RestoredFile> refused = regenerate_pdf(shared_engine(), c.bytes, entries);
    // The whole file is refused, although its other pages could still be restored.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), c.message);
  }
}

TEST(PdfRestore, FailuresGiveTheirMessages) {
  const std::filesystem::path fixtures = std::filesystem::path(ZEPHANE_FIXTURES) / "pdf";
  const std::string protected_pdf = testing::read_file(fixtures / "password-protected.pdf");
  // A protected file has its own full message, without the prefix given to unreadable ones. The
  // empty table shows that the refusal does not depend on the entries.
  EXPECT_EQ(regenerate_pdf(shared_engine(), protected_pdf, {}).error(),
            "Ce PDF est protégé par un mot de passe.");
  EXPECT_TRUE(
      regenerate_pdf(shared_engine(), "pas un PDF", {}).error().starts_with("PDF illisible : "));
}

}  // namespace
}  // namespace zephane::pdf
