// E-mail, telephone, network addresses and nationality.

#include <string>

#include "rule_matches.h"
#include "zephane/detect/detection_regexes.h"
#include "zephane/detect/rules.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

// Only the end of the text before an address decides; a few characters are enough.
constexpr std::size_t version_look_back = 32;

// "version 10.0.0.1" and "v10.0.0.1" name a version, not an address.
bool follows_version_word(std::string_view before) {
  before = text::trim_white_space(before);
  std::size_t tail_start = before.size() > version_look_back ? before.size() - version_look_back : 0;
  while (!text::is_boundary(before, tail_start)) ++tail_start;
  const std::string tail = text::to_lower_full(before.substr(tail_start));
  return tail.ends_with("version") || tail.ends_with('v');
}

}  // namespace

RuleStatus find_email_addresses(std::string_view text, std::vector<Finding>& findings) {
  return push_every_match(detection_regexes().email_address, text, findings, Category::email,
                          "Format d'adresse e-mail");
}

RuleStatus find_phone_numbers(std::string_view text, std::vector<Finding>& findings) {
  return push_every_match(detection_regexes().phone_number, text, findings, Category::telephone,
                          "Format de numéro français");
}

RuleStatus find_ipv4_addresses(std::string_view text, std::vector<Finding>& findings) {
  return for_each_match(detection_regexes().ipv4_address, text, [&](const text::RegexMatch& match) {
    if (follows_version_word(text.substr(0, match.whole.start))) return;
    push_finding(findings, text, match.whole.start, match.whole.end, Category::identifiant,
                 "Adresse IP");
  });
}

RuleStatus find_ipv6_addresses(std::string_view text, std::vector<Finding>& findings) {
  return push_every_match(detection_regexes().ipv6_address, text, findings,
                          Category::identifiant, "Adresse IP (IPv6)");
}

RuleStatus find_mac_addresses(std::string_view text, std::vector<Finding>& findings) {
  return push_every_match(detection_regexes().mac_address, text, findings, Category::identifiant,
                          "Adresse MAC");
}

RuleStatus find_nationalities(std::string_view text, std::vector<Finding>& findings) {
  return push_every_match(detection_regexes().nationality, text, findings, Category::nationalite,
                          "Nationalité", 1);
}

}  // namespace zephane::detect
