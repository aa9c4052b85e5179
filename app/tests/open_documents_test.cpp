// Activating and closing open documents, and the analysis answered for one with manual
// selections.

#include "state/open_documents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_test_support.h"

namespace zephane::app::testing {
namespace {

// Three documents a.pdf, b.pdf and c.pdf opened in that order (ids 1, 2, 3).
class ThreeDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c"}) {
      ASSERT_NE(open_id(commands, folder.write(std::string(name) + ".pdf", text_pdf(name))), 0u);
    }
  }

  // The file name of the active document's masked-output proposal, "" when none.
  std::string active() {
    const Reply proposal = commands.call("nom_par_defaut", {{"mode", "masquer"}});
    if (!proposal.ok) return proposal.text;
    return std::filesystem::path(Json::parse(proposal.text).get<std::string>()).stem().string();
  }

  Reply close(std::uint32_t id) { return commands.call("fermer_document", {{"id", id}}); }
  Reply activate(std::uint32_t id) { return commands.call("activer_document", {{"id", id}}); }

  TempFolder folder;
  CommandHarness commands;
};

TEST_F(ThreeDocuments, ClosingTheActiveOneActivatesTheLastLeft) {
  EXPECT_EQ(active(), "c-masque");
  EXPECT_EQ(close(3).text, "null");
  EXPECT_EQ(active(), "b-masque");
  EXPECT_EQ(close(1).text, "null");
  EXPECT_EQ(active(), "b-masque");
  EXPECT_EQ(close(2).text, "null");
  EXPECT_EQ(active(), "Aucun document ouvert.");
  EXPECT_FALSE(commands.documents().lock()->active_id.has_value());
  EXPECT_EQ(open_id(commands, folder.path() / "a.pdf"), 4u);
}

TEST_F(ThreeDocuments, ClosingAnotherLeavesTheActiveOne) {
  EXPECT_EQ(activate(1).text, "null");
  EXPECT_EQ(close(3).text, "null");
  EXPECT_EQ(active(), "a-masque");
  const Reply never_given = close(99);
  EXPECT_TRUE(never_given.ok);
  EXPECT_EQ(never_given.text, "null");
  EXPECT_EQ(commands.documents().lock()->list.size(), 2u);
  EXPECT_EQ(active(), "a-masque");
}

TEST_F(ThreeDocuments, ActivatingAClosedDocumentKeepsTheActiveOne) {
  ASSERT_TRUE(close(2).ok);
  const Reply closed = activate(2);
  EXPECT_FALSE(closed.ok);
  EXPECT_EQ(closed.text, "Document fermé.");
  EXPECT_EQ(active(), "c-masque");
  EXPECT_EQ(activate(3).text, "null");
  EXPECT_EQ(active(), "c-masque");
  EXPECT_EQ(activate(1).text, "null");
  EXPECT_EQ(active(), "a-masque");
}

TEST(DocumentAnalysis, ManualSelectionsFollowTheStoredDetectionsInTheOrderMade) {
  LoadedDocument document;
  document.analysis.detections.resize(2);
  document.analysis.detections[0].id = "b1-1";
  document.analysis.detections[0].char_start = 10;
  document.analysis.detections[1].id = "b1-2";
  document.analysis.detections[1].char_start = 20;
  EXPECT_EQ(document_analysis(document), document.analysis);
  for (const char* id : {"m1", "m2"}) {
    document::Detection selection;
    selection.id = id;
    selection.char_start = 0;
    document.selections.push_back(selection);
  }
  const document::Analysis combined = document_analysis(document);
  ASSERT_EQ(combined.detections.size(), 4u);
  EXPECT_EQ(combined.detections[0].id, "b1-1");
  EXPECT_EQ(combined.detections[1].id, "b1-2");
  EXPECT_EQ(combined.detections[2].id, "m1");
  EXPECT_EQ(combined.detections[3].id, "m2");
  EXPECT_EQ(document.analysis.detections.size(), 2u);
}

}  // namespace
}  // namespace zephane::app::testing
