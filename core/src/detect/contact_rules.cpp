// E-mail, telephone, network addresses and nationality.

#include <algorithm>
#include <cstddef>
#include <string>

#include "detect/ascii.h"
#include "detect/detection_regexes.h"
#include "detect/rules.h"
#include "rule_matches.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

// Only the end of the text before an address decides; a few characters are enough.
constexpr std::size_t version_look_back = 32;

// "version 10.0.0.1" and "v10.0.0.1" name a version, not an address.
bool follows_version_word(std::string_view before) {
  before = text::trim_white_space(before);
  std::size_t tail_start =
      before.size() > version_look_back ? before.size() - version_look_back : 0;
  while (!text::is_boundary(before, tail_start)) ++tail_start;
  const std::string tail = text::to_lower_full(before.substr(tail_start));
  return tail.ends_with("version") || tail.ends_with('v');
}

// The tests below run over the raw bytes before a network-address search, which then only
// runs where they pass: each holds for every match of its pattern, and most texts hold no
// such run at all. A byte outside ASCII may be part of a Unicode digit (\d).

bool may_be_digit(char c) {
  return (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
}

// Whether the bytes between two separators are a non-empty run that may be digits.
bool digits_between(std::string_view text, std::size_t separator, std::size_t next) {
  return next > separator + 1 &&
         std::all_of(text.begin() + static_cast<std::ptrdiff_t>(separator + 1),
                     text.begin() + static_cast<std::ptrdiff_t>(next), may_be_digit);
}

// Three dots with digits between them, as in every IPv4 address.
bool may_hold_ipv4(std::string_view text) {
  std::size_t chained = 0;  // dots so far, each after digits that follow the one before
  std::size_t previous = std::string_view::npos;
  for (std::size_t dot = text.find('.'); dot != std::string_view::npos;
       dot = text.find('.', dot + 1)) {
    chained =
        previous != std::string_view::npos && digits_between(text, previous, dot) ? chained + 1 : 1;
    if (chained == 3) return true;
    previous = dot;
  }
  return false;
}

// A hexadecimal digit then a colon, as in every IPv6 address.
bool may_hold_ipv6(std::string_view text) {
  for (std::size_t colon = text.find(':', 1); colon != std::string_view::npos;
       colon = text.find(':', colon + 1)) {
    if (is_ascii_hex(text[colon - 1])) return true;
  }
  return false;
}

bool is_mac_separator(char c) { return c == ':' || c == '-'; }

// Two hexadecimal digits on each side of `separator`, then another separator: the first
// groups of every MAC address.
bool may_hold_mac_groups(std::string_view text, char separator) {
  for (std::size_t at = text.find(separator, 2);
       at != std::string_view::npos && at + 3 < text.size(); at = text.find(separator, at + 1)) {
    if (is_ascii_hex(text[at - 2]) && is_ascii_hex(text[at - 1]) && is_ascii_hex(text[at + 1]) &&
        is_ascii_hex(text[at + 2]) && is_mac_separator(text[at + 3])) {
      return true;
    }
  }
  return false;
}

bool may_hold_mac(std::string_view text) {
  return may_hold_mac_groups(text, ':') || may_hold_mac_groups(text, '-');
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
  if (!may_hold_ipv4(text)) return no_match_possible(text);
  return for_each_match(detection_regexes().ipv4_address, text, [&](const text::RegexMatch& match) {
    if (follows_version_word(text.substr(0, match.whole.start))) return;
    push_finding(findings, text, match.whole.start, match.whole.end, Category::identifiant,
                 "Adresse IP");
  });
}

RuleStatus find_ipv6_addresses(std::string_view text, std::vector<Finding>& findings) {
  if (!may_hold_ipv6(text)) return no_match_possible(text);
  return push_every_match(detection_regexes().ipv6_address, text, findings, Category::identifiant,
                          "Adresse IP (IPv6)");
}

RuleStatus find_mac_addresses(std::string_view text, std::vector<Finding>& findings) {
  if (!may_hold_mac(text)) return no_match_possible(text);
  return push_every_match(detection_regexes().mac_address, text, findings, Category::identifiant,
                          "Adresse MAC");
}

RuleStatus find_nationalities(std::string_view text, std::vector<Finding>& findings) {
  return push_every_match(detection_regexes().nationality, text, findings, Category::nationalite,
                          "Nationalité", 1);
}

}  // namespace zephane::detect
