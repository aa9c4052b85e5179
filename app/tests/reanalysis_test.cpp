// Analysing the active document again with new terms.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "zephane/document/analysis_json.h"

namespace zephane::app::testing {
namespace {

// Runs definir_termes on the active document and checks both the analysis it answers and what the
// document keeps. Manual selections are held apart from the stored analysis and come after the
// detections in the answer. A failed run, whether from damaged bytes or a lost engine, must leave
// the stored analysis as it was.
std::vector<std::string> detection_texts(const Json& analysis) {
  std::vector<std::string> texts;
  for (const Json& detection : analysis["detections"]) texts.push_back(detection["text"]);
  return texts;
}

document::Detection manual_selection(std::string id) {
  document::Detection selection;
  selection.id = std::move(id);
  selection.text = "réunion";
  selection.category = detect::Category::manuel;
  selection.category_label = "Sélection manuelle";
  return selection;
}

TEST(Reanalysis, TermsAreTrimmedAndTheManualSelectionsStayLast) {
  TempFolder folder;
  const auto file = folder.write("cr.pdf", read_file(app_fixture("trois-pages.pdf")));
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, file), 1u);
  {
    // The braces end the guard before the next command is called.
    auto documents = commands.documents().lock();
    documents->list.front().selections.push_back(manual_selection("m1"));
    // The selection m1 has taken number 1; the checks at the end expect new terms to leave this
    // counter alone.
    documents->list.front().next_selection = 2;
  }
  // With the source gone, the analyses below can only work from the bytes held in memory.
  std::filesystem::remove(file);

  // Trimming has to cover Unicode spaces as well: the no-break space, the ideographic space and
  // the em space go, and entries left empty are dropped, so two terms remain.
  const Json padded = answer_of(commands.call(
      "definir_termes", {{"terms", {"  gérante\u00A0", "", " \u3000\t", "\u2003Compte\n"}}}));
  const Json plain = answer_of(commands.call("definir_termes", {{"terms", {"gérante", "Compte"}}}));
  EXPECT_EQ(padded, plain);
  const std::vector<std::string> texts = detection_texts(plain);
  EXPECT_THAT(texts, ::testing::IsSupersetOf({"gérante", "Compte"}));
  EXPECT_EQ(plain["detections"].back()["id"], "m1");

  const Json cleared = answer_of(commands.call("definir_termes", {{"terms", {" ", ""}}}));
  EXPECT_THAT(detection_texts(cleared), ::testing::Not(::testing::Contains("gérante")));
  EXPECT_EQ(cleared["detections"].back()["id"], "m1");

  auto documents = commands.documents().lock();
  EXPECT_EQ(documents->list.front().next_selection, 2u);
  EXPECT_EQ(documents->list.front().selections.size(), 1u);
  // The stored analysis equals the answer without its last detection, which is the manual
  // selection m1.
  EXPECT_EQ(Json::parse(document::analysis_json(documents->list.front().analysis)), [&] {
    Json stored = cleared;
    stored["detections"].erase(stored["detections"].size() - 1);
    return stored;
  }());
}

TEST(Reanalysis, AFailedAnalysisLeavesTheEarlierOne) {
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, app_fixture("trois-pages.pdf")), 1u);
  const Json before = answer_of(commands.call("definir_termes", {{"terms", {"Ferrand"}}}));

  std::string bytes = commands.documents().lock()->list.front().input.bytes;
  commands.documents().lock()->list.front().input.bytes = "%PDF-1.7 abîmé";
  const Reply broken = commands.call("definir_termes", {{"terms", Json::array()}});
  EXPECT_FALSE(broken.ok);
  EXPECT_TRUE(broken.text.starts_with("PDF illisible : ")) << broken.text;
  // The good bytes return first, so the next refusal can only come from the missing engine.
  commands.documents().lock()->list.front().input.bytes = std::move(bytes);

  commands.engine().lock()->reset();
  const Reply no_engine = commands.call("definir_termes", {{"terms", Json::array()}});
  EXPECT_TRUE(no_engine.text.starts_with("Le moteur PDF n'a pas pu être chargé."))
      << no_engine.text;

  // The engine is still gone, so no new analysis of the PDF could succeed here: the answer shows
  // the one kept.
  const Json kept =
      answer_of(commands.call("ouvrir_document", {{"path", app_fixture("trois-pages.pdf")}}));
  EXPECT_EQ(kept["analysis"], before);
}

TEST(Reanalysis, WithoutAnActiveDocumentNothingIsAnalysed) {
  CommandHarness commands(Engine::missing);
  EXPECT_EQ(commands.call("definir_termes", {{"terms", {"Dupont"}}}).text,
            "Aucun document ouvert.");
}

}  // namespace
}  // namespace zephane::app::testing
