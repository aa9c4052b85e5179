// Hostile PDFs through the whole road of a document: the analysis, then a masked export
// of everything it found. Each ends within the engine's limits, with one French message
// or with an output the verification passes and an independent reader reads without the
// treated values; the engine prints nothing of its own meanwhile.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "hostile_pdfs.h"
#include "pdf_readers.h"
#include "pdf_test_support.h"
#include "zephane/export/make_output.h"
#include "zephane/intake/intake.h"

namespace zephane {
namespace {

using pdf::testing::module_folder_beside_program;

constexpr auto time_limit = std::chrono::seconds(2);
constexpr std::uint64_t memory_limit = std::uint64_t{256} << 20;
// Far past the limits, so a slow machine never fails the test; a hang always does.
constexpr auto ending_bound = std::chrono::seconds(120);

pdf::PdfEngine limited_engine() {
  Result<pdf::PdfEngine> engine =
      pdf::PdfEngine::load(module_folder_beside_program() / pdf::engine_module_file_name);
  if (!engine) throw std::runtime_error(engine.error());
  engine->set_time_limit(time_limit);
  engine->set_memory_limit(memory_limit);
  return std::move(*engine);
}

// A message the user may be shown: French, naming the page of a page's failure.
void expect_french_message(const std::string& message) {
  const bool known =
      message.starts_with("PDF illisible : ") || message.starts_with("Ce PDF est protégé") ||
      message.find(" : page ") != std::string::npos || message.starts_with("Copie des pages : ") ||
      message.starts_with("Enregistrement : ") || message.starts_with("Nouveau document : ");
  EXPECT_TRUE(known) << message;
}

struct Hostile {
  const char* name;
  std::string (*make)();
};

std::string jbig2_bomb() { return pdf::testing::jbig2_bomb_pdf(40000); }
std::string flate_bomb() { return pdf::testing::inline_image_bomb_pdf(20000); }

const Hostile hostile_pdfs[] = {
    {"JBIG2 bomb", jbig2_bomb},
    {"Flate bomb in an inline image", flate_bomb},
    {"huge inline image", pdf::testing::huge_inline_image_pdf},
    {"forms drawing each other", pdf::testing::forms_drawing_each_other},
    {"content-stream cycle", pdf::testing::content_cycle_pdf},
    {"broken cross-reference table", pdf::testing::broken_xref_pdf},
    {"text in a tiling pattern", pdf::testing::pattern_text_pdf},
    {"text in a hidden layer", pdf::testing::hidden_layer_pdf},
    {"indexed inline image", pdf::testing::indexed_inline_image_pdf},
    {"predictor of too many colours", pdf::testing::predictor_of_too_many_colours_pdf},
};

class HostilePdf : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostilePdf, EndsWithinItsLimitsWithAMessageOrAVerifiedOutput) {
  pdf::PdfEngine engine = limited_engine();
  const document::OpenedInput input{GetParam().make(), "pdf", document::PdfInput{}, false};
  const auto start = std::chrono::steady_clock::now();
  ::testing::internal::CaptureStderr();
  const Result<document::Analysis> analysis = intake::analyse_document(engine, input, {});
  Result<exporting::ExportOutcome> outcome = fail("pas d'export");
  if (analysis) {
    exporting::DetectionIds ids;
    for (const document::Detection& detection : analysis->detections) ids.insert(detection.id);
    exporting::PseudonymState state;
    outcome = exporting::make_output(engine, input, analysis->detections, {}, ids,
                                     document::ExportMode::masquer, state);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the engine printed by itself";
  EXPECT_LT(std::chrono::steady_clock::now() - start, ending_bound);

  if (!analysis) {
    expect_french_message(analysis.error());
    return;
  }
  if (!outcome) {
    expect_french_message(outcome.error());
    return;
  }
  EXPECT_TRUE(outcome->verification.ok) << ::testing::PrintToString(outcome->verification.problems);
  std::vector<std::string> treated;
  for (const document::Detection& detection : analysis->detections) {
    treated.push_back(detection.text);
  }
  pdf::testing::expect_nothing_left(outcome->bytes, treated);
}

// A failure the engine describes only in its own words is told in French; its words come
// after, as the detail.
TEST(HostilePdfMessage, TheEngineWordsComeAfterTheFrenchMessage) {
  pdf::PdfEngine engine = limited_engine();
  const document::OpenedInput input{pdf::testing::predictor_of_too_many_colours_pdf(), "pdf",
                                    document::PdfInput{}, false};
  const Result<document::Analysis> analysis = intake::analyse_document(engine, input, {});
  ASSERT_TRUE(analysis) << analysis.error();
  exporting::PseudonymState state;
  const Result<exporting::ExportOutcome> outcome = exporting::make_output(
      engine, input, analysis->detections, {}, {}, document::ExportMode::masquer, state);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(),
            "Régénération : page 1 : erreur interne du moteur PDF\n\nDétail : too many color "
            "components (536870913 > 32)");
}

INSTANTIATE_TEST_SUITE_P(Robustness, HostilePdf, ::testing::ValuesIn(hostile_pdfs),
                         [](const ::testing::TestParamInfo<Hostile>& hostile) {
                           std::string name;
                           for (const char c : std::string(hostile.param.name)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace zephane
