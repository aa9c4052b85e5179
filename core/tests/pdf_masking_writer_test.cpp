#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pdf_readers.h"
#include "pdf_test_support.h"
#include "zephane/pdf/masking_writer.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using exporting::ExportMode;
using exporting::ExportReport;
using exporting::Redaction;
using testing::expect_nothing_left;
using testing::one_page_pdf;
using testing::PageSpec;
using testing::pdftotext_of;
using testing::qdf_of;
using testing::shared_engine;

std::vector<PageChar> chars_of(const std::string& pdf, std::size_t page = 0) {
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), pdf);
  EXPECT_TRUE(document) << document.error();
  if (!document) return {};
  Result<std::vector<PageChar>> chars = page_chars(*document, page);
  EXPECT_TRUE(chars) << chars.error();
  return chars ? *chars : std::vector<PageChar>{};
}

// The redaction of the first occurrence of `value` in the page's text.
Redaction redaction_of(const std::vector<PageChar>& chars, const std::string& value,
                       std::optional<std::string> label = std::nullopt, std::uint16_t page = 0) {
  const PageText text = page_text_with_offsets(chars);
  const std::size_t at = text.text.find(value);
  EXPECT_NE(at, std::string::npos) << value << " not in " << text.text;
  Redaction redaction;
  redaction.page = page;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (text.offsets[i] == at) redaction.char_start = i;
    if (text.offsets[i + 1] == at + value.size()) redaction.char_end = i + 1;
  }
  redaction.label = std::move(label);
  return redaction;
}

std::vector<Redaction> redactions_of(const std::string& pdf, const std::vector<std::string>& values) {
  const std::vector<PageChar> chars = chars_of(pdf);
  std::vector<Redaction> redactions;
  for (const std::string& value : values) redactions.push_back(redaction_of(chars, value));
  return redactions;
}

MaskedPdf masked(const std::string& pdf, const std::vector<Redaction>& redactions,
                 ExportMode mode = ExportMode::masquer) {
  Result<MaskedPdf> out = write_masked_pdf(shared_engine(), pdf, redactions, mode);
  EXPECT_TRUE(out) << out.error();
  return out ? std::move(*out) : MaskedPdf{};
}

MaskedPdf masked_values(const std::string& pdf, const std::vector<std::string>& values) {
  return masked(pdf, redactions_of(pdf, values));
}

// The visible characters of a page with their boxes.
std::vector<std::pair<std::string, Box>> visible_boxes(const std::vector<PageChar>& chars) {
  std::vector<std::pair<std::string, Box>> boxes;
  for (const PageChar& c : chars) {
    if (is_visible(c)) boxes.emplace_back(c.text, *c.box);
  }
  return boxes;
}

// Every visible character outside the removed ranges is still drawn, in order, with
// its box where it was.
void expect_kept_in_place(const std::vector<PageChar>& before, const std::vector<Redaction>& removed,
                          const std::vector<PageChar>& after) {
  std::vector<PageChar> kept;
  for (std::size_t i = 0; i < before.size(); ++i) {
    bool inside = false;
    for (const Redaction& r : removed) inside = inside || (i >= r.char_start && i < r.char_end);
    if (!inside) kept.push_back(before[i]);
  }
  const auto expected = visible_boxes(kept);
  const auto actual = visible_boxes(after);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(actual[i].first, expected[i].first);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(actual[i].second[k], expected[i].second[k], 0.01);
  }
}

TEST(PdfMaskingWriter, RemovesTheValueAndKeepsItsNeighboursInPlace) {
  // Word and character spacing and a kerned array: the kept glyphs must not move.
  const std::string pdf = one_page_pdf(
      {.content = "BT /F1 12 Tf 2 Tw 0.5 Tc 72 700 Td [(Jean Dup) -20 (ont habite) 80 ( Lyon.)] TJ "
                  "ET BT /F2 11 Tf 72 680 Td (Martin encore) Tj ET"});
  const std::vector<PageChar> before = chars_of(pdf);
  const std::vector<Redaction> redactions = {redaction_of(before, "Dupont")};
  const MaskedPdf out = masked(pdf, redactions);

  expect_nothing_left(out.bytes, {"Dupont", "Jean Dup", "ont habite"});
  const std::string text = pdftotext_of(out.bytes);
  EXPECT_NE(text.find("Jean"), std::string::npos) << text;
  EXPECT_NE(text.find("habite Lyon."), std::string::npos) << text;
  EXPECT_NE(text.find("Martin encore"), std::string::npos) << text;
  expect_kept_in_place(before, redactions, chars_of(out.bytes));
  EXPECT_EQ(out.report, (ExportReport{.zones = 1, .text_objects_rewritten = 1}));
}

// A page whose content draws the form /Fm1 with `form` as its content, in a form that
// moves and scales what it draws.
std::string page_with_form(const std::string& page_content, const std::string& form) {
  testing::PdfFile file;
  const int font = file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const int xobject = file.add_stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 300 100] /Matrix [1.5 0 0 1.5 20 -10] "
      "/Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
      form);
  return one_page_pdf(file, {.content = page_content,
                             .resources = "/XObject << /Fm1 " + std::to_string(xobject) + " 0 R >>"});
}

TEST(PdfMaskingWriter, RemovesAValueDrawnInsideAForm) {
  const std::string pdf = page_with_form(
      "BT /F1 12 Tf 72 720 Td (Avant le bloc) Tj ET q 1 0 0 1 50 400 cm /Fm1 Do Q "
      "BT /F1 12 Tf 72 300 Td (Apres le bloc) Tj ET",
      "BT /F1 10 Tf 5 50 Td (Client : Jean Dupont, Lyon) Tj ET");
  const std::vector<PageChar> before = chars_of(pdf);
  const std::vector<Redaction> redactions = {redaction_of(before, "Dupont")};
  const MaskedPdf out = masked(pdf, redactions);

  expect_nothing_left(out.bytes, {"Dupont"});
  expect_kept_in_place(before, redactions, chars_of(out.bytes));
  EXPECT_EQ(out.report.text_objects_rewritten, 1u);
  EXPECT_TRUE(out.report.warnings.empty());
}

TEST(PdfMaskingWriter, RemovesAValueSplitOverTwoTextObjects) {
  const std::string pdf = one_page_pdf(
      {.content = "BT /F1 12 Tf 72 700 Td (Jean Du) Tj ET BT /F1 12 Tf 116.688 700 Td (pont habite) Tj ET"});
  const std::vector<PageChar> before = chars_of(pdf);
  ASSERT_NE(page_text_with_offsets(before).text.find("Dupont"), std::string::npos);
  const std::vector<Redaction> redactions = {redaction_of(before, "Dupont")};
  const MaskedPdf out = masked(pdf, redactions);

  expect_nothing_left(out.bytes, {"Dupont", "Du", "pont"});
  expect_kept_in_place(before, redactions, chars_of(out.bytes));
  EXPECT_EQ(out.report.text_objects_rewritten, 2u);
}

TEST(PdfMaskingWriter, RemovesTwoValuesOfOneTextObjectAndKeepsWhatLiesBetween) {
  const std::string pdf = one_page_pdf(
      {.content = "BT /F1 12 Tf 72 700 Td (Jean Dupont et Marie Curie sont venus.) Tj ET"});
  const std::vector<PageChar> before = chars_of(pdf);
  const std::vector<Redaction> redactions = {redaction_of(before, "Dupont"), redaction_of(before, "Curie")};
  const MaskedPdf out = masked(pdf, redactions);

  expect_nothing_left(out.bytes, {"Dupont", "Curie"});
  const std::string text = pdftotext_of(out.bytes);
  EXPECT_NE(text.find("et Marie"), std::string::npos) << text;
  EXPECT_NE(text.find("sont venus."), std::string::npos) << text;
  expect_kept_in_place(before, redactions, chars_of(out.bytes));
  EXPECT_EQ(out.report, (ExportReport{.zones = 2, .text_objects_rewritten = 1}));
}

TEST(PdfMaskingWriter, RemovesInvisibleTextAndKeepsTheRestInvisible) {
  // A scan's hidden text layer: render mode 3.
  const std::string pdf = one_page_pdf(
      {.content = "BT 3 Tr /F1 12 Tf 72 700 Td (Jean Dupont habite Lyon) Tj ET"});
  const MaskedPdf out = masked_values(pdf, {"Dupont"});
  expect_nothing_left(out.bytes, {"Dupont"});
  EXPECT_NE(pdftotext_of(out.bytes).find("habite Lyon"), std::string::npos);
  EXPECT_NE(qdf_of(out.bytes).find("3 Tr"), std::string::npos);
}

}  // namespace
}  // namespace zephane::pdf
