#pragma once

// The professional profiles: the identifiers each profession writes into its documents,
// the patterns that find the words announcing them, and the court-place pattern.

#include <span>
#include <string_view>
#include <vector>

#include "zephane/result.h"
#include "zephane/text/regex.h"

namespace zephane::profiles {

struct ProfileField {
  std::string_view code;      // upper-case, unique within its profile; listed in `champs_off`
  std::string_view label;     // French name, written into the reasons of its findings
  std::string_view keywords;  // pattern fragment of lower-case alternatives, matched caselessly
  bool strong = false;        // false: a number word must stand before or after the keywords
};

struct Profile {
  std::string_view key;       // the value of the `profil` option
  std::string_view label;     // French name
  bool dates_all = false;     // every date of the document is treated by default
  bool court_cities = false;  // the court-place pattern runs too
  std::string_view summary;   // one line listing the fields
  std::vector<ProfileField> fields;
};

// The 19 profiles, in table order (which breaks ties). Constant; any thread.
std::span<const Profile> profiles();

// The profile whose key is exactly `key` (case-sensitive, untrimmed), or null.
const Profile* profile_by_key(std::string_view key);

// Which sides of a field's keywords need a word boundary. A user's words that begin or end
// with a non-word character ("Réf.", "dossier n°") need none on that side, or they could
// never match before a space.
struct KeywordEdges {
  bool boundary_before = true;
  bool boundary_after = true;
  friend bool operator==(const KeywordEdges&, const KeywordEdges&) = default;
};

// The compiled pattern of a field, from a process-wide cache keyed by `strong`, `edges` and
// `keywords` (the other members are not read). The pattern is shared and lives until the
// program ends; never null on success. A match ends where the identifier's value begins.
// An error only when the keywords do not compile (user words that are too long, say).
// Any thread: one lock guards the cache.
Result<const text::Regex*> profile_field_regex(const ProfileField& field, KeywordEdges edges = {});

// The pattern of a French court's name followed by its town; capture group 1 is the town.
// Built once on first use and shared. Any thread.
const text::Regex& build_court_regex();

}  // namespace zephane::profiles
