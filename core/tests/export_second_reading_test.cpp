// The check before an export reads every text page of the source a second way, runs the
// detection rules over it and names what the analysis left untreated. The first reading is
// made to miss each value on purpose, as a page reader that splits or glues it would: the
// detections over the value are taken out of the analysis, so that the cases hold however
// well the page reader reads these pages (fixtures/second_reading/, made as
// pdf_second_reading_test.cpp says, and a table of boxed cells of fixtures/layout/).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/second_reading_scope.h"
#include "pdf_readers.h"
#include "pdf_test_support.h"
#include "zephane/doctypes/classification.h"
#include "zephane/export/make_output.h"
#include "zephane/intake/intake.h"
#include "zephane/pdf/glyph_selection.h"
#include "zephane/text/folding.h"

namespace zephane::exporting {
namespace {

using document::ExportMode;
using pdf::testing::shared_engine;

constexpr ExportMode both_modes[] = {ExportMode::masquer, ExportMode::pseudonymiser};

struct Analysed {
  document::OpenedInput input;
  document::Analysis analysis;
  detect::TermsList terms;  // effective
};

Analysed analysed(const std::string& fixture) {
  const detect::TermsList given = {
      "doctype\x1F"
      "auto",
      "profil\x1F"
      "auto"};
  const std::string path = std::string(ZEPHANE_FIXTURES) + "/" + fixture;
  Result<document::OpenedInput> input = intake::open_input(shared_engine(), path);
  EXPECT_TRUE(input) << input.error();
  if (!input) return {};
  Result<document::Analysis> analysis = intake::analyse_document(shared_engine(), *input, given);
  EXPECT_TRUE(analysis) << analysis.error();
  if (!analysis) return {};
  detect::TermsList terms = doctypes::classified_terms(given, analysis->classification);
  return {std::move(*input), std::move(*analysis), std::move(terms)};
}

// The detections the first reading makes, but those over any of the words: what a reader
// that misses these values leaves.
std::vector<document::Detection> missing(const std::vector<document::Detection>& detections,
                                         const std::vector<std::string>& words) {
  std::vector<document::Detection> left;
  for (const document::Detection& detection : detections) {
    const std::string key = text::match_key(detection.text);
    const bool over = std::ranges::any_of(words, [&](const std::string& word) {
      return key.find(text::match_key(word)) != std::string::npos;
    });
    if (!over) left.push_back(detection);
  }
  return left;
}

// Every detection treated but those whose text is one of `kept`.
DetectionIds treated_but(const std::vector<document::Detection>& detections,
                         const std::vector<std::string>& kept = {}) {
  DetectionIds ids;
  for (const document::Detection& detection : detections) {
    if (std::ranges::find(kept, detection.text) == kept.end()) ids.insert(detection.id);
  }
  return ids;
}

ExportOutcome exported(const Analysed& document, const std::vector<document::Detection>& detections,
                       const DetectionIds& ids, ExportMode mode) {
  PseudonymState state;
  Result<ExportOutcome> outcome =
      make_output(shared_engine(), document.input, detections, document.terms, ids, mode, state);
  EXPECT_TRUE(outcome) << outcome.error();
  return outcome ? std::move(*outcome) : ExportOutcome{};
}

Verification checked(const Analysed& document, const std::vector<document::Detection>& detections,
                     const DetectionIds& ids, ExportMode mode) {
  return exported(document, detections, ids, mode).verification;
}

// The detections with each untreated value added over its glyphs, as the export dialog
// adds them in one step, and treated.
std::vector<document::Detection> with_untreated_added(const Analysed& document,
                                                      std::vector<document::Detection> detections,
                                                      const Verification& verification) {
  std::size_t number = 0;
  for (const UntreatedValue& value : verification.untreated) {
    Result<std::vector<document::Detection>> added = pdf::glyph_detections(
        shared_engine(), document.input.bytes,
        {.page = value.page, .glyphs = value.glyphs, .category = value.category, .key = value.key});
    EXPECT_TRUE(added) << added.error();
    if (!added) continue;
    EXPECT_FALSE(added->empty()) << value.text;
    for (document::Detection& detection : *added) {
      detection.id = "m" + std::to_string(++number);
      detections.push_back(std::move(detection));
    }
  }
  return detections;
}

std::string untreated(const std::string& value) {
  return "« " + value + " » (page 1) n'est pas traité : une seconde lecture de la page le trouve.";
}

struct MissedValues {
  const char* name;
  const char* fixture;
  std::vector<std::string> missed;    // words of the values the first reading misses
  std::vector<std::string> problems;  // the check's, in order
};

void PrintTo(const MissedValues& c, std::ostream* out) { *out << c.name; }

const MissedValues missed_values[] = {
    {.name = "GlyphsPlacedOneByOne",
     .fixture = "second_reading/letter-wkhtmltopdf.pdf",
     .missed = {"Quimper", "Maëlle", "Lilas", "Kerbrat", "0298", "Gall", "0612"},
     .problems = {untreated("Quimper"), untreated("Maëlle Le Roux"),
                  untreated("12 rue des Lilas 29000 Quimper"), untreated("Hélène Kerbrat"),
                  untreated("02 98 45 12 30"), untreated("helene.kerbrat@exemple.fr"),
                  untreated("Yann Le Gall"), untreated("06 12 34 56 78")}},
    {.name = "TexAccentsDrawnApart",
     .fixture = "second_reading/dossier-pdflatex.pdf",
     .missed = {"Ga", "Guéguen", "Hêtres", "Brest", "Bihan", "Quimper"},
     .problems = {untreated("Gaëlle Guéguen"), untreated("14 allée des Hêtres 29200 Brest"),
                  untreated("Hélène Le Bihan"), untreated("Quimper")}},
    {.name = "NameWrappedInATableWithoutRules",
     .fixture = "second_reading/participants-chromium.pdf",
     .missed = {"Armelle", "Kervella", "Jean"},
     .problems = {untreated("Armelle Kervella-Le Goff"), untreated("Jean Dupont")}},
    {.name = "StackedValuesGlued",
     .fixture = "second_reading/form-chromium.pdf",
     .missed = {"2011"},
     .problems = {untreated("23/04/2011")}},
    {.name = "StreetsReadApartFromTheirTownInBoxedCells",
     .fixture = "layout/allbox-groff.pdf",
     .missed = {"Laënnec", "Saint-Corentin"},
     .problems = {untreated("5 rue Laënnec 29000 Quimper"),
                  untreated("3 place Saint-Corentin 29000")}},
};

class MissedByTheFirstReading : public ::testing::TestWithParam<MissedValues> {};

TEST_P(MissedByTheFirstReading, FailTheCheckNamedWithTheirPageThenPassOnceAdded) {
  const MissedValues& c = GetParam();
  const Analysed document = analysed(c.fixture);
  const std::vector<document::Detection> left = missing(document.analysis.detections, c.missed);
  for (const ExportMode mode : both_modes) {
    SCOPED_TRACE(mode == ExportMode::masquer ? "masquer" : "pseudonymiser");
    const Verification refused = checked(document, left, treated_but(left), mode);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.problems, c.problems);
    ASSERT_EQ(refused.untreated.size(), c.problems.size());

    const std::vector<document::Detection> all = with_untreated_added(document, left, refused);
    const ExportOutcome again = exported(document, all, treated_but(all), mode);
    EXPECT_TRUE(again.verification.ok) << ::testing::PrintToString(again.verification.problems);
    std::vector<std::string> values;
    for (const UntreatedValue& value : refused.untreated) values.push_back(value.text);
    pdf::testing::expect_nothing_left(again.bytes, values);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, MissedByTheFirstReading, ::testing::ValuesIn(missed_values),
                         [](const ::testing::TestParamInfo<MissedValues>& param) {
                           return std::string(param.param.name);
                         });

// A value the user left untreated stays on purpose, whichever reading finds it.
TEST(SecondReadingCheck, AValueTheUserKeptIsNoProblem) {
  const Analysed document = analysed("second_reading/participants-chromium.pdf");
  for (const ExportMode mode : both_modes) {
    const Verification first = checked(document, document.analysis.detections,
                                       treated_but(document.analysis.detections), mode);
    const std::vector<document::Detection> all =
        with_untreated_added(document, document.analysis.detections, first);
    const std::vector<std::string> kept = {"3 quai de la Fosse 44000 Nantes", "06 12 34 56 78"};
    const Verification verification = checked(document, all, treated_but(all, kept), mode);
    EXPECT_TRUE(verification.ok) << ::testing::PrintToString(verification.problems);
    // Left out of the check of the same copy, they would be problems.
    const DetectionIds without = treated_but(all, kept);
    std::vector<document::Detection> unseen;
    for (const document::Detection& d : all) {
      if (without.contains(d.id)) unseen.push_back(d);
    }
    EXPECT_FALSE(checked(document, unseen, treated_but(unseen), mode).ok);
  }
}

// A kind of data the user treats nowhere is not looked for; one the analysis never met is,
// as its findings say.
TEST(SecondReadingCheck, OnlyTheKindsTheExportTreatsAreLookedFor) {
  // The names the analysis found are all left untreated: names are not looked for.
  const Analysed document = analysed("second_reading/participants-chromium.pdf");
  const std::vector<document::Detection>& found = document.analysis.detections;
  DetectionIds ids;
  for (const document::Detection& detection : found) {
    if (detection.category != detect::Category::personne) ids.insert(detection.id);
  }
  ASSERT_LT(ids.size(), found.size());
  const Verification verification = checked(document, found, ids, ExportMode::masquer);
  EXPECT_TRUE(verification.ok) << ::testing::PrintToString(verification.problems);
}

document::Detection kept_detection(std::uint16_t page, document::Rect rect) {
  document::Detection detection;
  detection.page = page;
  detection.text = "maelle.leroux@exemple.fr";
  detection.category = detect::Category::email;
  detection.rects = {rect};
  return detection;
}

pdf::SecondFinding name_finding(std::uint16_t page, float left) {
  pdf::SecondFinding finding;
  finding.page = page;
  finding.page_height = 800;
  finding.finding.text = "Maëlle";
  finding.finding.category = detect::Category::personne;
  for (int i = 0; i < 6; ++i) {
    const float x = left + 6.0f * static_cast<float>(i);
    finding.glyphs.push_back({.code_point = U'M', .box = {x, 690, x + 6, 702}});
  }
  return finding;
}

// A first name inside an e-mail address the user kept whole is kept with it; the same name
// elsewhere on the page, or on another page, is looked for.
TEST(SecondReadingCheck, APartOfAKeptValueIsKept) {
  const std::vector<document::Detection> detections = {kept_detection(0, {100, 96, 50, 14})};
  const SecondReadingScope scope(detections, {false});
  pdf::SecondFinding inside = name_finding(0, 100);
  EXPECT_FALSE(scope.is_candidate(inside));
  pdf::SecondFinding elsewhere = name_finding(0, 300);
  EXPECT_TRUE(scope.is_candidate(elsewhere));
  pdf::SecondFinding other_page = name_finding(1, 100);
  EXPECT_TRUE(scope.is_candidate(other_page));
  // Half inside: only the glyphs outside the kept value are looked for.
  pdf::SecondFinding across = name_finding(0, 132);
  EXPECT_TRUE(scope.is_candidate(across));
  EXPECT_EQ(across.glyphs.size(), 3u);
}

}  // namespace
}  // namespace zephane::exporting
