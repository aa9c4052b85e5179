#include "rule_matches.h"

#include <algorithm>

#include "detect/detection_regexes.h"

namespace zephane::detect {

namespace {

bool is_date_separator(char c) { return c == '/' || c == '.' || c == '-'; }

// What every whole numeric date holds ("1/1/2000" at the shortest): a leading ASCII digit
// and two separators. Most values fail this, and the pattern search is then not needed.
bool may_be_whole_numeric_date(std::string_view value) {
  return value.size() >= 8 && value[0] >= '0' && value[0] <= '9' &&
         std::ranges::count_if(value, is_date_separator) >= 2;
}

}  // namespace

RuleStatus no_match_possible(std::string_view text) {
  // A pattern that never matches and rules out every place: the search only checks the
  // subject, at no cost inside a text already checked for every rule.
  static const text::Regex* const never =
      new text::Regex(text::Regex::compile_fixed("(?!)", text::StartPlaces::derived));
  const Result<bool> found = never->search(text);
  if (!found) return fail(found.error());
  return {};
}

std::optional<text::Span> match_span(const text::RegexMatch& match, std::size_t group) {
  if (group == 0) return match.whole;
  if (group > match.groups.size()) return std::nullopt;
  return match.groups[group - 1];
}

Result<bool> is_whole_numeric_date(std::string_view value) {
  if (!may_be_whole_numeric_date(value)) return false;
  Result<std::optional<text::RegexMatch>> date = detection_regexes().numeric_date.find(value);
  if (!date) return fail(std::move(date.error()));
  return date->has_value() && (*date)->whole.start == 0 && (*date)->whole.end == value.size();
}

RuleStatus push_every_match(const text::Regex& regex, std::string_view text,
                            std::vector<Finding>& findings, Category category,
                            std::string_view reason, std::size_t group) {
  return for_each_match(regex, text, [&](const text::RegexMatch& match) {
    if (const std::optional<text::Span> span = match_span(match, group)) {
      push_finding(findings, text, span->start, span->end, category, reason);
    }
  });
}

}  // namespace zephane::detect
