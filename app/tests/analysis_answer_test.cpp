// The analysis answer of opened documents, compared byte for byte with reviewed answers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "command_harness.h"
#include "test_files.h"

namespace zephane::app::testing {
namespace {

// The `analysis` member of an opening's answer, as sent.
std::string analysis_text(const std::string& opened) {
  const std::size_t start = opened.find(",\"analysis\":");
  if (start == std::string::npos || !opened.ends_with('}')) return opened;
  const std::size_t value = start + std::string_view(",\"analysis\":").size();
  return opened.substr(value, opened.size() - 1 - value);
}

TEST(AnalysisAnswer, EachKindOfDocumentAnswersItsReviewedAnalysis) {
  const char* const documents[] = {"trois-pages.pdf", "scan.pdf",    "convocation.docx",
                                   "salaries.xlsx",   "clients.csv", "note.txt"};
  for (const char* name : documents) {
    CommandHarness commands;
    const Reply opened = commands.call("ouvrir_document", {{"path", app_fixture(name)}});
    ASSERT_TRUE(opened.ok) << name << ": " << opened.text;
    const std::string answer = analysis_text(opened.text);
    const std::filesystem::path expected =
        app_fixture("answers") / (std::filesystem::path(name).filename().string() + ".json");
    std::string reviewed = test_files::read_file(expected);
    if (reviewed.ends_with('\n')) reviewed.pop_back();
    if (answer != reviewed) {
      std::filesystem::create_directories(ZEPHANE_ANSWERS_OUT);
      std::ofstream(std::filesystem::path(ZEPHANE_ANSWERS_OUT) / expected.filename())
          << answer << '\n';
    }
    EXPECT_EQ(answer, reviewed) << name << ": the answer is in " << ZEPHANE_ANSWERS_OUT;
  }
}

}  // namespace
}  // namespace zephane::app::testing
