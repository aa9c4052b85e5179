// Bank, social-security and company numbers, case numbers, plates and announced numbers.

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "detect/check_digits.h"
#include "detect/detection_regexes.h"
#include "detect/rules.h"
#include "detect/value_scanner.h"
#include "detect/words.h"
#include "identifier_checks.h"
#include "rule_matches.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

constexpr std::array<std::size_t, 6> card_digit_counts{13, 15, 16, 17, 18, 19};

// Hands over each match (or its capture group) whose reason `reason_of` gives.
template <typename ReasonOf>
RuleStatus push_checked_matches(const text::Regex& regex, std::string_view text,
                                std::vector<Finding>& findings, Category category,
                                std::size_t group, ReasonOf reason_of) {
  return for_each_match(regex, text, [&](const text::RegexMatch& match) {
    const std::optional<text::Span> span = match_span(match, group);
    if (!span) return;
    const std::string_view candidate = text.substr(span->start, span->end - span->start);
    if (const std::optional<std::string_view> reason = reason_of(candidate)) {
      push_finding(findings, text, span->start, span->end, category, *reason);
    }
  });
}

// A reason for candidates whose ASCII digits pass the Luhn check.
auto when_luhn_valid(std::string_view reason) {
  return [reason](std::string_view candidate) -> std::optional<std::string_view> {
    if (luhn_valid(digits_only(candidate))) return reason;
    return std::nullopt;
  };
}

std::optional<std::string_view> bank_card_reason(std::string_view candidate) {
  const std::string digits = digits_only(candidate);
  if (std::ranges::find(card_digit_counts, digits.size()) == card_digit_counts.end()) {
    return std::nullopt;
  }
  if (!luhn_valid(digits)) return std::nullopt;
  return "N° de carte valide (clé de Luhn)";
}

// The first run of non-white-space characters, as written.
std::string_view first_word(std::string_view text) {
  std::size_t start = 0;
  for (text::DecodedChar c{}; start < text.size(); start += c.length) {
    c = char_at(text, start);
    if (!text::is_white_space(c.code_point)) break;
  }
  std::size_t end = start;
  for (text::DecodedChar c{}; end < text.size(); end += c.length) {
    c = char_at(text, end);
    if (text::is_white_space(c.code_point)) break;
  }
  return text.substr(start, end - start);
}

// A keyword right after a hyphen ends a longer word ("QR-code"): it is not there, but a
// keyword among its complements ("QR-code n°") still announces the value after the match.
Result<std::optional<text::RegexMatch>> whole_word_keyword(std::string_view text,
                                                           text::RegexMatch match) {
  const std::string_view up_to_value = text.substr(0, match.whole.end);
  while (match.whole.start > 0 && text[match.whole.start - 1] == '-') {
    const std::string_view keyword = first_word(match.text(text));
    const auto after_keyword =
        static_cast<std::size_t>(keyword.data() + keyword.size() - text.data());
    Result<std::optional<text::RegexMatch>> inner =
        detection_regexes().announced_number.find(up_to_value, after_keyword);
    if (!inner) return fail(std::move(inner.error()));
    if (!inner->has_value()) return std::nullopt;
    match = std::move(**inner);
  }
  return match;
}

}  // namespace

RuleStatus find_ibans(std::string_view text, std::vector<Finding>& findings) {
  return push_checked_matches(detection_regexes().iban_number, text, findings, Category::iban, 0,
                              iban_reason);
}

RuleStatus find_social_security_numbers(std::string_view text, std::vector<Finding>& findings) {
  return push_checked_matches(detection_regexes().nir_number, text, findings, Category::nir, 0,
                              nir_reason);
}

RuleStatus find_bank_cards(std::string_view text, std::vector<Finding>& findings) {
  return push_checked_matches(detection_regexes().card_number, text, findings,
                              Category::carte_bancaire, 0, bank_card_reason);
}

RuleStatus find_sirets(std::string_view text, std::vector<Finding>& findings) {
  return push_checked_matches(detection_regexes().siret_number, text, findings, Category::siret, 0,
                              when_luhn_valid("SIRET valide (clé de Luhn)"));
}

// Only the nine digits are the finding; the keyword and what follows it stay outside.
RuleStatus find_sirens(std::string_view text, std::vector<Finding>& findings) {
  return push_checked_matches(detection_regexes().siren_number, text, findings, Category::siret, 1,
                              when_luhn_valid("SIREN précédé de « SIREN » ou « RCS »"));
}

RuleStatus find_portalis_numbers(std::string_view text, std::vector<Finding>& findings) {
  return push_every_match(detection_regexes().portalis_number, text, findings,
                          Category::identifiant, "Numéro Portalis", 1);
}

RuleStatus find_vehicle_plates(std::string_view text, std::vector<Finding>& findings) {
  return push_every_match(detection_regexes().plate_number, text, findings, Category::plaque,
                          "Format d'immatriculation (AA-123-AA)");
}

// The finding is the value after the keyword; a whole date is not an identifier. The next
// keyword is looked for right after this one, so a keyword inside a value counts again.
RuleStatus find_announced_numbers(std::string_view text, std::vector<Finding>& findings) {
  // One buffer for every match's reason: push_finding copies it.
  std::string reason;
  return for_each_match(
      detection_regexes().announced_number, text, [&](const text::RegexMatch& found) -> RuleStatus {
        Result<std::optional<text::RegexMatch>> keyword = whole_word_keyword(text, found);
        if (!keyword) return fail(std::move(keyword.error()));
        if (!keyword->has_value()) return {};
        const text::RegexMatch& match = **keyword;
        const std::size_t value_start = match.whole.end;
        const std::optional<std::size_t> value_end = scan_value(text, value_start);
        if (!value_end) return {};
        Result<bool> is_date =
            is_whole_numeric_date(text.substr(value_start, *value_end - value_start));
        if (!is_date) return fail(std::move(is_date.error()));
        if (*is_date) return {};
        constexpr std::string_view lead = "Numéro annoncé par « ";
        constexpr std::string_view close = " »";
        const std::string_view word = first_word(match.text(text));
        reason.assign(lead).append(word).append(close);
        push_finding(findings, text, value_start, *value_end, Category::identifiant, reason);
        return {};
      });
}

RuleStatus find_reference_codes(std::string_view text, std::vector<Finding>& findings) {
  return push_every_match(detection_regexes().reference_code, text, findings, Category::identifiant,
                          "Format de code de référence");
}

}  // namespace zephane::detect
