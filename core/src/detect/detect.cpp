#include "zephane/detect/detect.h"

#include "detect/joined_forms.h"
#include "detect/shared_search.h"
#include "zephane/detect/propagation.h"

namespace zephane::detect {

namespace {

std::vector<Finding> detect_with(std::string_view text, const TermsList& terms,
                                 const TypeDefaults& type, FixedFindings* fixed,
                                 const text::TermSearch& search, SearchProblems* problems) {
  std::vector<Finding> findings = run_detectors(text, terms, type, search, fixed, problems);
  // The engine's findings are their own known values.
  KnownValues known;
  known.add(findings);
  // The overlap resolution needs them in no order: among findings of one start, the only
  // ones whose order counts, sorting by start would keep theirs.
  Propagation(std::move(known)).append_occurrences(text, findings, search);
  findings = resolve_overlaps(std::move(findings));
  add_joined_forms(text, findings);
  return findings;
}

}  // namespace

std::vector<Finding> detect(std::string_view text, const TermsList& terms, const TypeDefaults& type,
                            SearchProblems* problems) {
  return detect_with(text, terms, type, nullptr, text::TermSearch(text), problems);
}

std::vector<Finding> detect(std::string_view text, const TermsList& terms, const TypeDefaults& type,
                            FixedFindings&& fixed, const text::TermSearch& search,
                            SearchProblems* problems) {
  return detect_with(text, terms, type, &fixed, search, problems);
}

}  // namespace zephane::detect
