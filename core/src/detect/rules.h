#pragma once

// The fixed detection rules of the rule engine. Each scans the whole analysed text (UTF-8)
// with its shared patterns and appends what it finds to `findings` through push_finding;
// it never removes or changes earlier findings. Positions are byte offsets.
//
// Errors: when a search fails (text::regex_limit_message for a text that exceeds the
// pattern engine's limits, another French message for a text that is not valid UTF-8) the
// rule stops, keeps the findings it has already added and returns that message: the text
// was not fully searched and must not be taken as clean.
//
// The rules only read the shared patterns: any thread, several at once.

#include <span>
#include <string_view>
#include <vector>

#include "zephane/detect/finding.h"
#include "zephane/result.h"

namespace zephane::detect {

using RuleStatus = Result<void>;
using Rule = RuleStatus (*)(std::string_view text, std::vector<Finding>& findings);

// Contact details and identifiers.
RuleStatus find_email_addresses(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_phone_numbers(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_ibans(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_social_security_numbers(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_bank_cards(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_sirets(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_sirens(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_portalis_numbers(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_vehicle_plates(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_announced_numbers(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_reference_codes(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_ipv4_addresses(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_ipv6_addresses(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_mac_addresses(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_nationalities(std::string_view text, std::vector<Finding>& findings);

// Addresses, places and dates.
RuleStatus find_street_addresses(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_postcode_next_line_cities(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_postcode_cities(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_birth_places(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_dates(std::string_view text, std::vector<Finding>& findings);

// Every fixed rule, names included (name_rules.h), in the order the engine runs them: the
// list that the tests of hostile input run, so a rule joins them by being run.
std::span<const Rule> fixed_rule_list();

}  // namespace zephane::detect
