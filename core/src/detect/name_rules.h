#pragma once

// The rules that find company names (category societe) and person names (personne), in
// the engine's order. Each appends its findings through push_finding and, like the other
// fixed rules, stops with text::regex_limit_message when a search hits the engine's limits.

#include <cstddef>
#include <string_view>
#include <vector>

#include "detect/rules.h"
#include "zephane/detect/finding.h"

namespace zephane::detect {

RuleStatus find_company_names_by_form(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_names_after_societe(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_company_names_by_dotted_form(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_titled_names(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_plural_titled_names(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_initial_caps_names(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_first_name_caps_names(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_names_before_function(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_birth_or_married_names(std::string_view text, std::vector<Finding>& findings);
RuleStatus find_law_firm_names(std::string_view text, std::vector<Finding>& findings);

// `candidate` is the piece of `text` that starts at byte `base`.
void push_company_name(std::string_view text, std::vector<Finding>& findings, std::size_t base,
                       std::string_view candidate, std::string_view reason);
void push_titled_name(std::string_view text, std::vector<Finding>& findings, std::size_t base,
                      std::string_view candidate);

}  // namespace zephane::detect
