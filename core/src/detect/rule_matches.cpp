#include "rule_matches.h"

#include "zephane/detect/detection_regexes.h"

namespace zephane::detect {

std::optional<text::Span> match_span(const text::RegexMatch& match, std::size_t group) {
  if (group == 0) return match.whole;
  if (group > match.groups.size()) return std::nullopt;
  return match.groups[group - 1];
}

Result<bool> is_whole_numeric_date(std::string_view value) {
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
