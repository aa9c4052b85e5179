#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "detect/field_rules.h"
#include "detect/name_rules.h"
#include "detect/rules.h"
#include "detect_rule_checks.h"
#include "profiles/field_matches.h"
#include "zephane/detect/detect.h"
#include "zephane/profiles/profile.h"
#include "zephane/text/regex.h"

namespace zephane::detect {
namespace {

// A user field, and every field of every profession, as one rule each; a stopped search is
// reported once every field has run.
RuleStatus find_user_field(std::string_view text, std::vector<Finding>& findings) {
  static const UserField field{"Client", "CLIENT", "client"};
  return find_user_field_values(text, field, findings);
}

// Each field as the engine runs it: with its matches found for all the fields of its
// profession at once, or by its own search when that pass cannot tell them.
RuleStatus find_every_profession_field(std::string_view text, std::vector<Finding>& findings) {
  const text::SearchedText searched(text);
  RuleStatus status;
  for (const profiles::Profile& profile : profiles::profiles()) {
    const std::vector<std::optional<std::vector<text::RegexMatch>>> matches =
        profiles::field_matches(text, profile);
    for (std::size_t k = 0; k < profile.fields.size(); ++k) {
      const std::vector<text::RegexMatch>* found = matches[k] ? &*matches[k] : nullptr;
      RuleStatus field_status =
          find_profile_field_values(text, profile, profile.fields[k], found, findings);
      if (status && !field_status) status = std::move(field_status);
    }
  }
  return status;
}

// Every rule the engine runs: the user's fields, the professions' fields and the court
// places, then the fixed rules as the engine lists them, so that a new one is tried here.
std::vector<Rule> every_rule() {
  std::vector<Rule> rules{find_user_field, find_every_profession_field, find_court_places};
  const std::span<const Rule> fixed = fixed_rule_list();
  rules.insert(rules.end(), fixed.begin(), fixed.end());
  return rules;
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A rule either searches the whole text or says that it could not.
void expect_handled(Rule rule, std::string_view text) {
  std::vector<Finding> findings;
  const RuleStatus status = rule(text, findings);
  if (!status) {
    EXPECT_EQ(status.error(), text::regex_limit_message);
  }
  testing::expect_well_formed(text, findings);
}

TEST(RulesOnBadInput, EmptyAndWhiteSpaceTextsGiveNothing) {
  for (Rule rule : every_rule()) {
    for (std::string_view text : {"", " ", "  \n\t\r\n\u00A0\u3000 "}) {
      EXPECT_TRUE(testing::run_rule(rule, text).empty());
    }
  }
}

// Each long line is a test of its own, so that the slowest rules on one line never add up
// to the whole table's time on a busy machine.
struct LongLine {
  const char* name;
  std::string (*text)();
};

const LongLine long_lines[] = {
    {"OneMegabyteWord", [] { return std::string(1 << 20, 'a'); }},
    {"StreetsWithoutEnd", [] { return repeated("12 rue ", 100'000); }},
    {"NumbersWithoutEnd", [] { return repeated("1234 ", 100'000); }},
    {"NumberSignsBeforeANumber", [] { return repeated("N° ", 100'000) + "12345"; }},
    {"BirthWordsBeforeADate", [] { return repeated("né le ", 50'000) + "01/02/1980"; }},
    {"PostcodeLines", [] { return repeated("75001\n", 50'000); }},
    {"AddressPrefixes", [] { return repeated("fe80:", 50'000); }},
    {"CommasWithoutEnd", [] { return std::string(200'000, ',') + "\n"; }},
};

class VeryLongLines : public ::testing::TestWithParam<LongLine> {};

TEST_P(VeryLongLines, NeverCrashEveryRule) {
  const std::string text = GetParam().text();
  for (Rule rule : every_rule()) expect_handled(rule, text);
}

INSTANTIATE_TEST_SUITE_P(RulesOnBadInput, VeryLongLines, ::testing::ValuesIn(long_lines),
                         [](const ::testing::TestParamInfo<LongLine>& line) {
                           return std::string(line.param.name);
                         });

// Names without end make an attempt at each of them walk the rest of the text; the search
// stops within its time budget and says so, and detection reports it.
TEST(RulesOnBadInput, EndlessNamesStopTheSearchWithItsWarning) {
  for (const std::string& text : {repeated("Jean ", 20'000), repeated("Jean \n ", 15'000)}) {
    for (Rule rule : every_rule()) {
      std::vector<Finding> findings;
      const RuleStatus status = rule(text, findings);
      if (rule == find_first_name_caps_names) {
        EXPECT_FALSE(status.has_value());
      }
      if (!status) {
        EXPECT_EQ(status.error(), text::regex_limit_message);
      }
      testing::expect_well_formed(text, findings);
    }
    SearchProblems problems;
    detect(text, {}, {}, &problems);
    EXPECT_EQ(problems, SearchProblems{std::string(text::regex_limit_message)});
  }
}

TEST(RulesOnBadInput, TextThatCannotBeSearchedIsNeverReportedClean) {
  for (Rule rule : every_rule()) {
    std::vector<Finding> findings;
    EXPECT_FALSE(rule("Jean 06 12 34 56 78 \xFF", findings).has_value());
  }
}

TEST(RulesOnBadInput, FindingsStayInsideTheTextAtItsEdges) {
  for (Rule rule : every_rule()) {
    for (std::string_view text : {"12 rue des Lilas\n", "01/02/1980", "\nné à Lyon", "N° ",
                                  "Portalis :", "12 rue des Lilas\nR"}) {
      expect_handled(rule, text);
    }
  }
}

}  // namespace
}  // namespace zephane::detect
