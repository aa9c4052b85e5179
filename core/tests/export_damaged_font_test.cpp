// A list of contacts as users' programs print it, one byte of its embedded font program
// changed, as a failing disk or copy leaves it: its text is read as other readers read it
// (the font's widths place the characters, its Unicode map names them), every value is
// found and neither mode leaves one readable, and the opening names the page whose font
// could not be read. The fixtures in fixtures/letter/ were made once from contacts.html
// and contacts.fodt (the same text):
//   chromium --headless --no-pdf-header-footer --print-to-pdf=contacts-chromium.pdf contacts.html
//   soffice --headless --convert-to pdf contacts.fodt        (renamed contacts-soffice.pdf)
// Chromium embeds a CID TrueType font, LibreOffice a simple TrueType one. The places of the
// changed byte are ones where the font's own advances come out absurd or nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "damaged_pdfs.h"
#include "export_test_support.h"
#include "pdf_readers.h"
#include "zephane/export/batch_item.h"
#include "zephane/export/make_output.h"
#include "zephane/pdf/pdf_analysis.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::exporting {
namespace {

namespace fs = std::filesystem;
using pdf::testing::shared_engine;
using pdf::testing::TempFolder;

constexpr std::string_view font_warning = "Page(s) dont une police est illisible : 1. ";

std::string contacts(const std::string& name) {
  return pdf::testing::read_file(testing::fixture_in("letter", name));
}

// Every match of `pattern`'s first group in `text`.
std::set<std::string> all_of(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    found.insert((*it)[1]);
  }
  return found;
}

// The contacts' e-mail addresses, surnames and telephone numbers, as pdftotext reads the
// letter.
struct ContactValues {
  std::set<std::string> emails, surnames, telephones;
};

ContactValues values_in(const std::string& text) {
  return {all_of(text, std::regex("([a-z.]+@exemple\\.fr)")),
          all_of(text, std::regex("(?:Madame|Monsieur) \\S+ (\\S+),")),
          all_of(text, std::regex("(06 12 34 \\d\\d \\d\\d)"))};
}

struct Case {
  const char* fixture;
  double place;  // of the changed byte, in the font program's data
};

class DamagedFont : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedFont, IsReadAsOtherReadersReadItNamedAndLeavesNoValue) {
  const Case c = GetParam();
  const std::string intact = contacts(c.fixture);
  const std::string damaged = pdf::testing::with_font_program_damaged(intact, c.place);
  const ContactValues values = values_in(pdf::testing::pdftotext_of(intact));
  ASSERT_EQ(values.emails.size(), 20u);
  ASSERT_EQ(values.surnames.size(), 20u);
  ASSERT_EQ(values.telephones.size(), 20u);

  // The text layer reads the damaged letter as the intact one, and tells of the font.
  Result<pdf::PdfDocument> whole = pdf::open_pdf_bytes(shared_engine(), intact);
  Result<pdf::PdfDocument> broken = pdf::open_pdf_bytes(shared_engine(), damaged);
  ASSERT_TRUE(whole && broken);
  std::vector<pdf::PageChar> whole_chars, broken_chars;
  const Result<pdf::PageDamage> no_damage = pdf::page_chars(*whole, 0, whole_chars);
  const Result<pdf::PageDamage> damage = pdf::page_chars(*broken, 0, broken_chars);
  ASSERT_TRUE(no_damage && damage);
  EXPECT_EQ(*no_damage, pdf::PageDamage{});
  EXPECT_EQ(*damage, pdf::PageDamage{.unreadable_font = true});
  EXPECT_EQ(pdf::page_text_with_offsets(broken_chars).text,
            pdf::page_text_with_offsets(whole_chars).text);

  const Result<document::Analysis> analysis = pdf::analyse_pdf(shared_engine(), damaged, {});
  ASSERT_TRUE(analysis) << analysis.error();
  std::set<std::string> emails;
  for (const document::Detection& d : analysis->detections) {
    if (d.category == detect::Category::email) emails.insert(d.text);
  }
  EXPECT_EQ(emails, values.emails);
  ASSERT_EQ(analysis->warnings.size(), 1u);
  EXPECT_TRUE(analysis->warnings[0].starts_with(font_warning)) << analysis->warnings[0];

  for (const document::ExportMode mode :
       {document::ExportMode::masquer, document::ExportMode::pseudonymiser}) {
    SCOPED_TRACE(mode == document::ExportMode::masquer ? "masquer" : "pseudonymiser");
    const TempFolder dir;
    const fs::path path = dir.write("contacts.pdf", damaged);
    PseudonymState state;
    Item item{.source = path.string(), .name = "contacts.pdf"};
    const Result<std::vector<table::Correspondence>> written =
        process_batch_file(shared_engine(), path, dir.path(), mode, {}, state, item);
    ASSERT_TRUE(written) << written.error();
    ASSERT_TRUE(item.output);
    const std::string read = pdf::testing::pdftotext_of(pdf::testing::read_file(*item.output));
    EXPECT_NE(read.find("courriel"), std::string::npos) << read;
    for (const std::set<std::string>* kind :
         {&values.emails, &values.surnames, &values.telephones}) {
      for (const std::string& value : *kind) {
        EXPECT_EQ(read.find(value), std::string::npos) << value << " is left in " << read;
      }
    }
  }
}

TEST(DamagedFont, AnIntactLetterIsNamedNowhere) {
  for (const char* fixture : {"contacts-chromium.pdf", "contacts-soffice.pdf"}) {
    const Result<document::Analysis> analysis =
        pdf::analyse_pdf(shared_engine(), contacts(fixture), {});
    ASSERT_TRUE(analysis) << analysis.error();
    EXPECT_EQ(analysis->warnings, std::vector<std::string>()) << fixture;
  }
}

// A damaged Unicode map leaves the characters unnamed, here as in other readers: the page is
// named as read in part, and its copy, which keeps the map, is never verified clean.
TEST(DamagedFont, ADamagedUnicodeMapIsNamedAndNeverVerifiedClean) {
  const document::OpenedInput input{
      pdf::testing::with_unicode_map_damaged(contacts("contacts-chromium.pdf")), "pdf",
      document::PdfInput{}, false};
  const Result<document::Analysis> analysis = pdf::analyse_pdf(shared_engine(), input.bytes, {});
  ASSERT_TRUE(analysis) << analysis.error();
  ASSERT_FALSE(analysis->warnings.empty());
  EXPECT_TRUE(analysis->warnings.back().starts_with("Page(s) lue(s) en partie : 1. "))
      << analysis->warnings.back();

  PseudonymState state;
  const Result<ExportOutcome> outcome = make_output(shared_engine(), input, analysis->detections,
                                                    {}, {}, document::ExportMode::masquer, state);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_FALSE(outcome->verification.ok);
  EXPECT_EQ(outcome->verification.problems,
            std::vector<std::string>{
                "Le texte de la page 1 n'a pas pu être lu en entier : son contenu est endommagé."});
}

std::string case_id(const ::testing::TestParamInfo<Case>& param) {
  const std::string fixture = param.param.fixture;
  return fixture.substr(fixture.find('-') + 1, fixture.find('.') - fixture.find('-') - 1) + "_" +
         std::to_string(static_cast<int>(param.param.place * 100));
}

// At 0 the program's compressed data cannot even be begun: MuPDF draws another font.
INSTANTIATE_TEST_SUITE_P(
    Places, DamagedFont,
    ::testing::Values(Case{"contacts-chromium.pdf", 0.0}, Case{"contacts-chromium.pdf", 0.2},
                      Case{"contacts-chromium.pdf", 0.45}, Case{"contacts-chromium.pdf", 0.8},
                      Case{"contacts-chromium.pdf", 0.95}, Case{"contacts-soffice.pdf", 0.0},
                      Case{"contacts-soffice.pdf", 0.35}, Case{"contacts-soffice.pdf", 0.65}),
    case_id);

}  // namespace
}  // namespace zephane::exporting
