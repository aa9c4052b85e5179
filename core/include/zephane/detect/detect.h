#pragma once

// The detection of personal data in one text: the rule engine, and the driver that adds
// the other occurrences of what it found and resolves overlaps.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/detect/finding.h"
#include "zephane/detect/terms.h"
#include "zephane/text/folding.h"
#include "zephane/text/regex.h"

namespace zephane::detect {

// Why a text was not searched in full: the French message of each rule the pattern engine
// stopped (its limits, or a text that is not valid UTF-8), each message once. The findings
// are then incomplete, and the caller must say so rather than present the text as clean.
using SearchProblems = std::vector<std::string>;

// What detection takes from the document's type: the caller reads it from the type that the
// `doctype` option of the document's terms names.
struct TypeDefaults {
  bool dates_all = false;  // every date of such a document is treated by default
};

// The findings of one text (a PDF page or an Office block), spans as byte offsets into it:
// the rules' findings and the other occurrences of the persons, places, companies and
// identifiers among them, without overlaps, sorted by start. `terms` is the effective
// terms list of the document's classification and `type` what its type decides. Never
// fails; any thread.
std::vector<Finding> detect(std::string_view text, const TermsList& terms,
                            const TypeDefaults& type = {}, SearchProblems* problems = nullptr);

// Every rule in its fixed order, then the user's terms and the date policy; the findings
// may overlap. With an empty terms list only the fixed rules apply (the first pass of a
// document's analysis). Never fails; any thread.
std::vector<Finding> run_detectors(std::string_view text, const TermsList& terms,
                                   const TypeDefaults& type = {},
                                   SearchProblems* problems = nullptr);

// The fixed rules' findings of one text, in their order, before the user's terms and the
// date policy. A document's analysis finds them once a text, for its known values first and
// then for the text's detection, rather than run every rule twice.
struct FixedFindings {
  std::vector<Finding> findings;
};

// Every fixed rule over `text`, noting in `problems` what run_detectors would note of them.
// Never fails; any thread.
FixedFindings run_fixed_rules(std::string_view text, SearchProblems* problems = nullptr);

// The fixed rules' patterns. Each is compiled on its first search, once per process: a caller
// with processors to spare may prepare them on other threads before the first text's search.
std::span<const text::Regex* const> fixed_rule_patterns();

// run_detectors with the fixed rules' findings of `text` given: the rules do not run again.
// Never fails; any thread.
std::vector<Finding> run_detectors(std::string_view text, const TermsList& terms,
                                   const TypeDefaults& type, const FixedFindings& fixed,
                                   SearchProblems* problems = nullptr);

// detect with the fixed rules' findings of `text` handed over (they move into the result),
// over the caller's search of `text`, which the caller searches again for the document's
// other known values (Propagation) rather than fold the text a second time: only the
// searches other than the fixed rules run, and only their problems are noted. Never fails;
// any thread.
std::vector<Finding> detect(std::string_view text, const TermsList& terms, const TypeDefaults& type,
                            FixedFindings&& fixed, const text::TermSearch& search,
                            SearchProblems* problems = nullptr);

// 100 for the user's own terms (reason beginning "Ajouté par vous"), else the category's.
int finding_priority(const Finding& finding);

inline constexpr int finding_priority_of_user_terms = 100;

// Keeps, by priority, then longer span, then earlier start (a stable order), each finding
// that overlaps none kept before it; the kept findings come back sorted by start. A finding
// that wholly holds a shorter user term ranks as high as the term, so it is kept whole. A
// street address that runs into a finding kept before it is cut before that finding (and
// before its own next line when the finding lies there), tidied, and takes its rank again
// with its new length; it is dropped only when the finding covers its start.
std::vector<Finding> resolve_overlaps(std::vector<Finding> findings);

}  // namespace zephane::detect
