#pragma once

// Walking the matches of a shared pattern inside a rule.

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "detect/rules.h"
#include "zephane/detect/finding.h"
#include "zephane/text/regex.h"

namespace zephane::detect {

// Calls `on_match` for every successive match of `regex` in `text`, in text order. When
// `on_match` returns a RuleStatus, an error stops the walk and is returned.
template <typename OnMatch>
RuleStatus for_each_match(const text::Regex& regex, std::string_view text, OnMatch on_match) {
  Result<std::vector<text::RegexMatch>> matches = regex.find_all(text);
  if (!matches) return fail(std::move(matches.error()));
  for (const text::RegexMatch& match : *matches) {
    if constexpr (std::is_same_v<std::invoke_result_t<OnMatch&, const text::RegexMatch&>,
                                 RuleStatus>) {
      if (RuleStatus status = on_match(match); !status) return status;
    } else {
      on_match(match);
    }
  }
  return {};
}

// What a rule returns when a cheap test of its own has ruled out every match: nothing, or
// the error its search would have given on a text the engine cannot search.
RuleStatus no_match_possible(std::string_view text);

// The whole match (`group` 0) or capture group `group`, when it took part.
std::optional<text::Span> match_span(const text::RegexMatch& match, std::size_t group);

// Whether the first numeric date in `value` covers all of it: such a value is a date, not an
// identifier.
Result<bool> is_whole_numeric_date(std::string_view value);

// Hands every match, or its capture group `group`, to push_finding unchecked.
RuleStatus push_every_match(const text::Regex& regex, std::string_view text,
                            std::vector<Finding>& findings, Category category,
                            std::string_view reason, std::size_t group = 0);

}  // namespace zephane::detect
