// A batch over twenty documents of every kind, in both modes: every one is written, and
// independent readers find none of the values its analysis treats by default.

#include "batch_documents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "produced_files.h"

namespace zephane::app::testing {
namespace {

namespace fs = std::filesystem;

// The texts of the detections treated by default, as the file's own analysis gives them.
std::vector<std::string> treated_texts(CommandHarness& commands, const fs::path& file) {
  const Json opened = answer_of(commands.call("ouvrir_document", {{"path", file}}));
  std::vector<std::string> texts;
  for (const Json& detection : opened["analysis"]["detections"]) {
    // A text found twice is kept twice, so the size of the list is the number of treated
    // detections, which the batch's own count is compared with.
    if (detection["enabled"].get<bool>()) texts.push_back(detection["text"].get<std::string>());
  }
  return texts;
}

// The status matters for PDFs alone: an "a_relire" output goes to the scan reader, any other PDF
// to the text reader. A name without one of the three extensions tested here, such as note.txt,
// falls through to the plain text reader.
Reader reader_of(const fs::path& output, const Json& item) {
  const std::string extension = output.extension().string();
  if (extension == ".pdf")
    return item["status"] == "a_relire" ? Reader::pdf_scan : Reader::pdf_text;
  if (extension == ".docx" || extension == ".xlsx") return Reader::package;
  return Reader::text;
}

class BatchOfTwenty : public ::testing::TestWithParam<const char*> {};

TEST_P(BatchOfTwenty, WritesEveryDocumentWithNoTreatedValueLeft) {
  TempFolder sources;
  const std::vector<fs::path> files = write_batch_documents(sources.path());
  ASSERT_EQ(files.size(), 20u);
  CommandHarness commands;
  // Gathered before the batch and in the order of the files, so that values[index] belongs to the
  // summary's item of the same index.
  std::vector<std::vector<std::string>> values;
  for (const fs::path& file : files) values.push_back(treated_texts(commands, file));

  TempFolder out;
  Json paths = Json::array();
  for (const fs::path& file : files) paths.push_back(file.string());
  const Json summary = answer_of(commands.call("lancer_lot", {{"fichiers", paths},
                                                              {"dossier", out.path()},
                                                              {"mode", GetParam()},
                                                              {"termes", Json::array()}}));
  ASSERT_EQ(summary["items"].size(), files.size());
  std::size_t treated = 0;
  for (std::size_t index = 0; index < files.size(); ++index) {
    const Json& item = summary["items"][index];
    SCOPED_TRACE(item.dump());
    // Fatal, since a file that was not written has a null output, which the next line cannot read
    // as a string.
    ASSERT_TRUE(item["status"] == "ok" || item["status"] == "a_relire");
    const fs::path output = item["output"].get<std::string>();
    EXPECT_EQ(output.parent_path(), out.path());
    EXPECT_EQ(item["treated"], values[index].size());
    expect_none_readable(reader_of(output, item), output, values[index]);
    treated += values[index].size();
  }
  // Without this floor the test could pass with empty lists, as there would be nothing to look for
  // in the outputs.
  EXPECT_GT(treated, 100u);
  EXPECT_EQ(commands.events().events().size(), files.size());
  if (std::string(GetParam()) == "masquer") {
    EXPECT_EQ(summary["table"], Json::array());
    return;
  }
  EXPECT_FALSE(summary["table"].empty());
  EXPECT_EQ(commands.state().last_export_table.lock()->value().document, "Lot de 20 document(s)");
}

INSTANTIATE_TEST_SUITE_P(LancerLot, BatchOfTwenty, ::testing::Values("masquer", "pseudonymiser"),
                         [](const ::testing::TestParamInfo<const char*>& mode) {
                           // GoogleTest takes only letters, digits and underscores in this name,
                           // so a mode added to the values must keep to them.
                           return std::string(mode.param);
                         });

}  // namespace
}  // namespace zephane::app::testing
