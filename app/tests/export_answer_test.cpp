// The answer of a single export, written without the JSON library: its members in their
// order, every text escaped as the library escapes it.

#include <gtest/gtest.h>

#include <string>

#include "command/export_answers.h"

namespace zephane::app {
namespace {

// Pins the exact bytes of the answer, since the page reads text that was put together by hand.
TEST(ExportAnswer, IsTheCompactJsonOfItsMembersInOrder) {
  // The values hold what JSON must escape: quotes, a tab, a backslash, a line break and the
  // control character 1. The accented letters must pass through as they are.
  const ExportResult result{
      .path = "/tmp/sortie \"finale\".pdf",
      .report = {.zones = 3,
                 .text_objects_rewritten = 2,
                 .images_modified = 1,
                 .annotations_removed = 4,
                 .warnings = {"Page 1 : image illisible.", "tab\tet\\barre"}},
      .verification = {.ok = false, .checked_values = 2, .problems = {"« Dupont » est lisible."}},
      .table = {{"[PERSONNE_1]", "Nom de personne", {"Jean \"Jeannot\" Dupont", "M. Dupont"}},
                {"[LIEU_1]", "Lieu", {"Besançon\n\x01"}}},
      .force = true};
  const std::string answer = export_result_json(result);
  EXPECT_EQ(answer,
            R"({"path":"/tmp/sortie \"finale\".pdf","report":{"zones":3,)"
            R"("text_objects_rewritten":2,"images_modified":1,"annotations_removed":4,)"
            R"("warnings":["Page 1 : image illisible.","tab\tet\\barre"]},)"
            R"("verification":{"ok":false,"checked_values":2,"problems":["« Dupont » est )"
            R"(lisible."]},"table":[{"pseudonym":"[PERSONNE_1]","category":"Nom de personne",)"
            R"("values":["Jean \"Jeannot\" Dupont","M. Dupont"]},{"pseudonym":"[LIEU_1]",)"
            R"("category":"Lieu","values":["Besançon\n\u0001"]}],"force":true})");
  // Parsing and writing again with the library must give the same text, which proves that the
  // spacing and escapes match its own. The ordered type is needed to keep the members in place.
  EXPECT_EQ(json_text(OrderedJson::parse(answer)), answer);

  // With only a path set, empty lists are still written as [] and no member is left out.
  const std::string masked = export_result_json({.path = "/m.pdf"});
  EXPECT_EQ(masked, R"({"path":"/m.pdf","report":{"zones":0,"text_objects_rewritten":0,)"
                    R"("images_modified":0,"annotations_removed":0,"warnings":[]},)"
                    R"("verification":{"ok":true,"checked_values":0,"problems":[]},"table":[],)"
                    R"("force":false})");
}

}  // namespace
}  // namespace zephane::app
