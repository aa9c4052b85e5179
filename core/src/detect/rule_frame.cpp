// The rule engine: every rule in its fixed order, then the user's terms and the date
// policy.

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "detect/date_policy.h"
#include "detect/field_rules.h"
#include "detect/name_rules.h"
#include "detect/reasons.h"
#include "detect/rules.h"
#include "detect/shared_search.h"
#include "profiles/field_matches.h"
#include "zephane/detect/detect.h"
#include "zephane/profiles/profile.h"
#include "zephane/text/folding.h"
#include "zephane/text/regex.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

// After the fields of the professions. The order decides which of several findings equal
// in priority, length and start survives the overlap resolution.
constexpr std::array<Rule, 30> fixed_rules{
    find_email_addresses,
    find_phone_numbers,
    find_ibans,
    find_social_security_numbers,
    find_bank_cards,
    find_sirets,
    find_sirens,
    find_street_addresses,
    find_postcode_next_line_cities,
    find_portalis_numbers,
    find_postcode_cities,
    find_birth_places,
    find_dates,
    find_vehicle_plates,
    find_announced_numbers,
    find_reference_codes,
    find_ipv4_addresses,
    find_ipv6_addresses,
    find_mac_addresses,
    find_nationalities,
    find_company_names_by_form,
    find_names_after_societe,
    find_company_names_by_dotted_form,
    find_titled_names,
    find_plural_titled_names,
    find_initial_caps_names,
    find_first_name_caps_names,
    find_names_before_function,
    find_birth_or_married_names,
    find_law_firm_names,
};

constexpr std::string_view profile_key = "profil";

// Every `profil` term that names a profile, in list order (not only the first).
std::vector<const profiles::Profile*> selected_profiles(const TermsList& terms) {
  std::vector<const profiles::Profile*> selected;
  for (const std::string& term : terms) {
    const std::size_t separator = term.find(term_separator);
    if (separator == std::string::npos ||
        std::string_view(term).substr(0, separator) != profile_key) {
      continue;
    }
    const std::string_view value =
        text::trim_white_space(std::string_view(term).substr(separator + 1));
    if (const profiles::Profile* profile = profiles::profile_by_key(value)) {
      selected.push_back(profile);
    }
  }
  return selected;
}

std::vector<UserField> user_fields(const TermsList& terms) {
  std::vector<UserField> fields;
  std::size_t position = 0;
  while (std::optional<UserField> field = next_user_field(terms, position)) {
    fields.push_back(std::move(*field));
  }
  return fields;
}

// Keeps the message of a rule the pattern engine stopped; the rule keeps what it found.
class ProblemLog {
 public:
  explicit ProblemLog(SearchProblems* problems) : problems_(problems) {}
  void note(const RuleStatus& status) {
    if (status || problems_ == nullptr) return;
    if (std::find(problems_->begin(), problems_->end(), status.error()) == problems_->end()) {
      problems_->push_back(status.error());
    }
  }

 private:
  SearchProblems* problems_;
};

bool is_switched_off(const std::vector<std::string>& codes, std::string_view code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void find_profession_values(std::string_view text, const TermsList& terms,
                            const std::vector<const profiles::Profile*>& profiles_selected,
                            std::vector<Finding>& findings, ProblemLog& log) {
  const std::vector<std::string> off = switched_off_codes(terms);
  for (const profiles::Profile* profile : profiles_selected) {
    const std::vector<std::optional<std::vector<text::RegexMatch>>> matches =
        profiles::field_matches(text, *profile);
    for (std::size_t k = 0; k < profile->fields.size(); ++k) {
      const profiles::ProfileField& field = profile->fields[k];
      if (is_switched_off(off, field.code)) continue;
      const std::vector<text::RegexMatch>* found = matches[k] ? &*matches[k] : nullptr;
      log.note(find_profile_field_values(text, *profile, field, found, findings));
    }
    if (profile->court_cities) log.note(find_court_places(text, findings));
  }
}

// Every occurrence of each user term, whatever its case or accents, untrimmed. The text is
// folded for the search only when a term is searched, unless `shared` is given.
void find_user_terms(std::string_view text, const TermsList& terms, const text::TermSearch* shared,
                     std::vector<Finding>& findings) {
  std::optional<text::TermSearch> own;
  for (const std::string& term : terms) {
    if (is_option_term(term)) continue;
    const UserTerm user_term = parse_user_term(term);
    const std::string key =
        std::string(category_prefix(user_term.category)) + ":" + text::match_key(user_term.value);
    if (shared == nullptr && !own) own.emplace(text);
    const text::TermSearch& search = shared != nullptr ? *shared : *own;
    for (const text::ByteRange& range : search.occurrences(user_term.value)) {
      Finding found;
      found.text = std::string(text.substr(range.start, range.end - range.start));
      found.reason = std::string(user_term_reason);
      found.key = key;
      found.start = range.start;
      found.end = range.end;
      found.checked = true;
      found.category = user_term.category;
      findings.push_back(std::move(found));
    }
  }
}

// A rule stopped by the pattern engine keeps what it found; the others still run.
void run_each_fixed_rule(std::string_view text, std::vector<Finding>& findings, ProblemLog& log) {
  for (const Rule rule : fixed_rules) log.note(rule(text, findings));
}

bool treats_every_date(const TypeDefaults& type,
                       const std::vector<const profiles::Profile*>& profiles_selected) {
  for (const profiles::Profile* profile : profiles_selected) {
    if (profile->dates_all) return true;
  }
  return type.dates_all;
}

// The engine; `search`, when given, is the caller's fold of the text, and `fixed` what the
// fixed rules found in it, moved out.
std::vector<Finding> run_rules(std::string_view text, const TermsList& terms,
                               const TypeDefaults& type, const text::TermSearch* search,
                               FixedFindings* fixed, SearchProblems* problems) {
  // Every rule searches this text: its encoding is checked once and its places sorted once.
  const text::SearchedText searched(text);
  const std::vector<const profiles::Profile*> profiles_selected = selected_profiles(terms);
  std::vector<Finding> findings;
  ProblemLog log(problems);

  for (const UserField& field : user_fields(terms)) {
    log.note(find_user_field_values(text, field, findings));
  }
  find_profession_values(text, terms, profiles_selected, findings, log);
  if (fixed != nullptr) {
    findings.insert(findings.end(), std::make_move_iterator(fixed->findings.begin()),
                    std::make_move_iterator(fixed->findings.end()));
  } else {
    run_each_fixed_rule(text, findings, log);
  }
  find_user_terms(text, terms, search, findings);
  apply_date_policy(findings, treats_every_date(type, profiles_selected), date_parts_option(terms));
  return findings;
}

}  // namespace

std::span<const Rule> fixed_rule_list() { return fixed_rules; }

std::vector<Finding> run_detectors(std::string_view text, const TermsList& terms,
                                   const TypeDefaults& type, SearchProblems* problems) {
  return run_rules(text, terms, type, nullptr, nullptr, problems);
}

std::vector<Finding> run_detectors(std::string_view text, const TermsList& terms,
                                   const TypeDefaults& type, const FixedFindings& fixed,
                                   SearchProblems* problems) {
  FixedFindings copy = fixed;
  return run_rules(text, terms, type, nullptr, &copy, problems);
}

std::vector<Finding> run_detectors(std::string_view text, const TermsList& terms,
                                   const TypeDefaults& type, const text::TermSearch& search,
                                   FixedFindings* fixed, SearchProblems* problems) {
  return run_rules(text, terms, type, &search, fixed, problems);
}

FixedFindings run_fixed_rules(std::string_view text, SearchProblems* problems) {
  const text::SearchedText searched(text);
  FixedFindings fixed;
  ProblemLog log(problems);
  run_each_fixed_rule(text, fixed.findings, log);
  return fixed;
}

}  // namespace zephane::detect
