// Detection of whole realistic documents, compared with expected findings reviewed by hand
// (fixtures/detect/<name>.expected). A document's terms file holds one term per line: a key,
// a tab and the value, or a plain user term.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zephane/detect/detect.h"

namespace zephane::detect {
namespace {

std::string fixture_path(const std::string& name) {
  return std::string(ZEPHANE_FIXTURES) + "/detect/" + name;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TermsList read_terms(const std::string& path) {
  TermsList terms;
  std::istringstream lines(read_file(path));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    if (const std::size_t tab = line.find('\t'); tab != std::string::npos)
      line[tab] = term_separator;
    terms.push_back(line);
  }
  return terms;
}

// Line breaks and tabs written visibly, so one finding is one line.
std::string visible(std::string_view text) {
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

std::string render(const std::vector<Finding>& findings) {
  std::string out = "# start-end\tcategorie\tcoche\ttexte\traison\tcle\n";
  for (const Finding& f : findings) {
    out += std::to_string(f.start) + "-" + std::to_string(f.end) + "\t";
    out += std::string(category_key(f.category)) + "\t" + (f.checked ? "oui" : "non") + "\t";
    out += visible(f.text) + "\t" + f.reason + "\t" + visible(f.key) + "\n";
  }
  return out;
}

class DetectGolden : public testing::TestWithParam<std::string> {};

TEST_P(DetectGolden, FindsTheReviewedFindings) {
  const std::string& name = GetParam();
  const std::string text = read_file(fixture_path(name + ".txt"));
  ASSERT_FALSE(text.empty()) << fixture_path(name + ".txt");
  const std::vector<Finding> findings = detect(text, read_terms(fixture_path(name + ".terms")));
  for (const Finding& f : findings) ASSERT_EQ(f.text, text.substr(f.start, f.end - f.start));

  const std::string actual = render(findings);
  const std::string expected = read_file(fixture_path(name + ".expected"));
  if (actual != expected) {
    const std::string actual_path = testing::TempDir() + name + ".actual";
    std::ofstream(actual_path, std::ios::binary) << actual;
    FAIL() << "findings differ from " << fixture_path(name + ".expected") << "; got "
           << actual_path;
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, DetectGolden,
                         testing::Values("lettre_avocat", "jugement", "contrat_travail",
                                         "courrier_medical", "bail"));

}  // namespace
}  // namespace zephane::detect
