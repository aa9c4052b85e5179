#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detect/rules.h"
#include "detect_rule_checks.h"
#include "zephane/text/regex.h"

namespace zephane::detect {
namespace {

constexpr Rule every_rule[] = {
    find_email_addresses,
    find_phone_numbers,
    find_ibans,
    find_social_security_numbers,
    find_bank_cards,
    find_sirets,
    find_sirens,
    find_portalis_numbers,
    find_vehicle_plates,
    find_announced_numbers,
    find_reference_codes,
    find_ipv4_addresses,
    find_ipv6_addresses,
    find_mac_addresses,
    find_nationalities,
    find_street_addresses,
    find_postcode_next_line_cities,
    find_postcode_cities,
    find_birth_places,
    find_dates,
};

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
  for (Rule rule : every_rule) {
    for (std::string_view text : {"", " ", "  \n\t\r\n\u00A0\u3000 "}) {
      EXPECT_TRUE(testing::run_rule(rule, text).empty());
    }
  }
}

TEST(RulesOnBadInput, VeryLongLinesNeverCrash) {
  const std::string texts[] = {
      std::string(1 << 20, 'a'),
      repeated("12 rue ", 100'000),
      repeated("1234 ", 100'000),
      repeated("N° ", 100'000) + "12345",
      repeated("né le ", 50'000) + "01/02/1980",
      repeated("75001\n", 50'000),
      repeated("fe80:", 50'000),
      std::string(200'000, ',') + "\n",
  };
  for (const std::string& text : texts) {
    for (Rule rule : every_rule) expect_handled(rule, text);
  }
}

TEST(RulesOnBadInput, TextThatCannotBeSearchedIsNeverReportedClean) {
  for (Rule rule : every_rule) {
    std::vector<Finding> findings;
    EXPECT_FALSE(rule("Jean 06 12 34 56 78 \xFF", findings).has_value());
  }
}

TEST(RulesOnBadInput, FindingsStayInsideTheTextAtItsEdges) {
  for (Rule rule : every_rule) {
    for (std::string_view text : {"12 rue des Lilas\n", "01/02/1980", "\nné à Lyon", "N° ",
                                  "Portalis :", "12 rue des Lilas\nR"}) {
      expect_handled(rule, text);
    }
  }
}

}  // namespace
}  // namespace zephane::detect
