// Detection of whole realistic documents, compared with expected findings reviewed by hand
// (fixtures/detect/<name>.expected). A document's terms file holds one term per line: a key,
// a tab and the value, or a plain user term.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "zephane/detect/detect.h"
#include "zephane/doctypes/doctype.h"

namespace zephane::detect {
namespace {

using test_files::read_file;

// Fixtures are found under ZEPHANE_FIXTURES, set outside this file; `name` already carries its
// extension.
std::string fixture_path(const std::string& name) {
  return std::string(ZEPHANE_FIXTURES) + "/detect/" + name;
}

// Blank lines are skipped, and a line without a tab passes through unchanged as a plain user term.
TermsList read_terms(const std::string& path) {
  TermsList terms;
  std::istringstream lines(read_file(path));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    // Only the first tab becomes the separator; a later one stays inside the value.
    if (const std::size_t tab = line.find('\t'); tab != std::string::npos)
      line[tab] = term_separator;
    terms.push_back(line);
  }
  return terms;
}

// Line breaks and tabs written visibly, so one finding is one line.
std::string visible(std::string_view text) {
  // The backslash is doubled too, so a text holding a literal \n can't be mistaken for a line
  // break.
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

// This layout is compared byte for byte with the .expected files, so changing a column or the
// header means redoing all of them.
std::string render(const std::vector<Finding>& findings) {
  std::string out = "# start-end\tcategorie\tcoche\ttexte\traison\tcle\n";
  for (const Finding& f : findings) {
    out += std::to_string(f.start) + "-" + std::to_string(f.end) + "\t";
    out += std::string(category_key(f.category)) + "\t" + (f.checked ? "oui" : "non") + "\t";
    out += visible(f.text) + "\t" + f.reason + "\t" + visible(f.key) + "\n";
  }
  return out;
}

// Each name needs a .txt, a .terms and an .expected fixture; adding one here also adds it to the
// concurrent run.
const std::vector<std::string> documents{"lettre_avocat", "jugement", "contrat_travail",
                                         "courrier_medical", "bail"};

// Runs on several threads at once in the concurrency test, so its working state stays in locals.
std::string detect_document(const std::string& name) {
  const std::string text = read_file(fixture_path(name + ".txt"));
  // An empty text has no findings and would render as the header alone; this check names the file
  // at once.
  EXPECT_FALSE(text.empty()) << fixture_path(name + ".txt");
  const TermsList terms = read_terms(fixture_path(name + ".terms"));
  const std::vector<Finding> findings = detect(text, terms, doctypes::type_defaults(terms));
  // Offsets are byte positions with `end` exclusive, and a finding's text must be exactly that
  // slice, accents and line breaks included.
  for (const Finding& f : findings) EXPECT_EQ(f.text, text.substr(f.start, f.end - f.start));
  return render(findings);
}

class DetectGolden : public testing::TestWithParam<std::string> {};

TEST_P(DetectGolden, FindsTheReviewedFindings) {
  const std::string& name = GetParam();
  const std::string actual = detect_document(name);
  const std::string expected = read_file(fixture_path(name + ".expected"));
  if (actual != expected) {
    const std::string actual_path = testing::TempDir() + name + ".actual";
    // Binary mode keeps line endings as rendered, so the saved file can be diffed against the
    // expected one.
    std::ofstream(actual_path, std::ios::binary) << actual;
    FAIL() << "findings differ from " << fixture_path(name + ".expected") << "; got "
           << actual_path;
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, DetectGolden, testing::ValuesIn(documents));

TEST(Detect, ConcurrentRunsFindTheSame) {
  std::vector<std::string> alone;
  for (const std::string& name : documents) alone.push_back(detect_document(name));
  // Sized before the threads start: each writes its own element and the vector never reallocates.
  // With five documents that makes ten threads, and threads 0 and 5 read the same one.
  std::vector<std::string> together(documents.size() * 2);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < together.size(); ++i) {
    // `i` is copied because the loop goes on changing it; the rest is captured by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back(
        [&, i] { together[i] = detect_document(documents[i % documents.size()]); });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < together.size(); ++i) {
    EXPECT_EQ(together[i], alone[i % documents.size()]) << documents[i % documents.size()];
  }
}

TEST(Detect, OddTextsNeverFail) {
  EXPECT_TRUE(detect("", {}).empty());
  EXPECT_TRUE(detect(" \n\t\u00A0 ", {"Dupont"}).empty());
  // The bytes FF FE are not valid UTF-8, so even the name after the title goes unfound.
  EXPECT_TRUE(detect("M. \xFF\xFE Dupont", {}).empty());
  // Long runs of name-like words and titles stay a plain search.
  std::string crowded;
  for (int i = 0; i < 500; ++i) crowded += "M. Jean DUPONT, Mes Roux et ";
  EXPECT_FALSE(detect(crowded, {std::string("personne") + term_separator + "Jean"}).empty());
}

TEST(Detect, AnUnsearchedTextIsReportedNotTakenForClean) {
  SearchProblems problems;
  // The empty result alone looks like a text with nothing to find; only `problems` tells the two
  // apart.
  EXPECT_TRUE(detect("M. \xFF\xFE Dupont", {}, {}, &problems).empty());
  ASSERT_EQ(problems.size(), 1u) << "each message once, whatever the number of rules stopped";
  EXPECT_NE(problems[0].find("UTF-8"), std::string::npos) << problems[0];

  // The reverse case: a text that was searched leaves the problem list empty.
  SearchProblems none;
  EXPECT_FALSE(detect("Contact : M. Jean DUPONT, 06 12 34 56 78.", {}, {}, &none).empty());
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace zephane::detect
