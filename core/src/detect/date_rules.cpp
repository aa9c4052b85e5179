// Numeric dates, dates in words and dates written year first, with the birth lead-in before
// them.

#include "detect/detection_regexes.h"
#include "detect/pattern_starts.h"
#include "detect/rules.h"
#include "rule_matches.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

// "née le", "Date de naissance :" must end within this many bytes before the date.
constexpr std::size_t lead_in_window = 30;

// A form's dot leader between its label and its value ("Né(e) le ........ 14/03/1990"): at
// least this many dots, spaces between them or not.
constexpr std::size_t leader_dots = 4;

// Where the dot leader that ends right before `end` starts, or `end` when none does: the
// lead-in is read before it.
std::size_t before_leader(std::string_view text, std::size_t end) {
  std::size_t first_dot = end, dots = 0;
  for (std::size_t k = end; k > 0 && (text[k - 1] == '.' || text[k - 1] == ' '); --k) {
    if (text[k - 1] != '.') continue;
    ++dots;
    first_dot = k - 1;
  }
  return dots >= leader_dots ? first_dot : end;
}

// Called on the matches of a whole-text search: the text is valid UTF-8, and the search of a
// slice of it gives no encoding error.
Result<bool> follows_birth_lead_in(std::string_view text, std::size_t date) {
  const std::size_t date_start = before_leader(text, date);
  std::size_t window_start = date_start > lead_in_window ? date_start - lead_in_window : 0;
  while (!text::is_boundary(text, window_start)) ++window_start;
  const std::string_view window = text.substr(window_start, date_start - window_start);
  if (!starts::may_end_with_birth_lead_in(window)) return false;
  return detection_regexes().birth_lead_in.search(window);
}

RuleStatus push_dates(const text::Regex& regex, std::string_view text,
                      std::vector<Finding>& findings) {
  return for_each_match(regex, text, [&](const text::RegexMatch& match) -> RuleStatus {
    Result<bool> birth = follows_birth_lead_in(text, match.whole.start);
    if (!birth) return fail(std::move(birth.error()));
    const std::size_t count_before = findings.size();
    push_finding(findings, text, match.whole.start, match.whole.end, Category::date,
                 *birth ? "Date de naissance" : "Format de date");
    // A birth date is treated by default, unlike other dates.
    if (*birth && findings.size() > count_before) findings.back().checked = true;
    return {};
  });
}

}  // namespace

RuleStatus find_dates(std::string_view text, std::vector<Finding>& findings) {
  if (RuleStatus numeric = push_dates(detection_regexes().numeric_date, text, findings); !numeric) {
    return numeric;
  }
  if (RuleStatus written = push_dates(detection_regexes().written_date, text, findings); !written) {
    return written;
  }
  return push_dates(detection_regexes().iso_date, text, findings);
}

}  // namespace zephane::detect
