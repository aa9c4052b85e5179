#pragma once

// Shared checks of the detection rule tests.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "detect/rules.h"
#include "zephane/detect/finding.h"
#include "zephane/text/unicode.h"

namespace zephane::detect::testing {

struct ExpectedFinding {
  std::string text;
  std::string reason;
  bool checked = true;
};

// Every finding's span lies on character boundaries of `text` and its text is that slice.
inline void expect_well_formed(std::string_view text, const std::vector<Finding>& findings) {
  for (const Finding& f : findings) {
    ASSERT_LT(f.start, f.end);
    ASSERT_LE(f.end, text.size());
    EXPECT_TRUE(text::is_boundary(text, f.start) && text::is_boundary(text, f.end));
    EXPECT_EQ(f.text, text.substr(f.start, f.end - f.start));
  }
}

inline std::vector<Finding> run_rule(Rule rule, std::string_view text) {
  std::vector<Finding> findings;
  const RuleStatus status = rule(text, findings);
  EXPECT_TRUE(status.has_value()) << status.error();
  expect_well_formed(text, findings);
  return findings;
}

inline void expect_findings(Rule rule, std::string_view text, Category category,
                            const std::vector<ExpectedFinding>& expected) {
  SCOPED_TRACE(std::string(text));
  const std::vector<Finding> findings = run_rule(rule, text);
  ASSERT_EQ(findings.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(findings[i].text, expected[i].text);
    EXPECT_EQ(findings[i].reason, expected[i].reason);
    EXPECT_EQ(findings[i].checked, expected[i].checked);
    EXPECT_EQ(findings[i].category, category);
  }
}

// One rule, one text, and what it must add (all of the rule's category).
struct RuleCase {
  Rule rule;
  Category category;
  std::string text;
  std::vector<ExpectedFinding> expected;
};

inline void expect_cases(std::span<const RuleCase> cases) {
  for (const RuleCase& c : cases) expect_findings(c.rule, c.text, c.category, c.expected);
}

}  // namespace zephane::detect::testing
