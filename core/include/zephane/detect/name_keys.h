#pragma once

// Name-key unification: the written forms of one person in a document ("Jean Pierre
// DUPONT", "Jean DUPONT", "DUPONT") share one entity key, hence one pseudonym.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/detect/category.h"

namespace zephane::detect {

struct NameSignature {
  std::vector<std::string> given_names;    // folded, the words before the surname
  std::optional<std::string> surname_key;  // match_key of the surname word
  friend bool operator==(const NameSignature&, const NameSignature&) = default;
};

NameSignature name_signature(std::string_view name);

// One person detection as unification reads it.
struct PersonName {
  std::string_view text;
  std::string_view key;
};

// The key each person should carry, in the order of `persons`.
std::vector<std::string> unified_name_keys(std::span<const PersonName> persons);

// Rewrites the `key` of the records of category `personne` in a document's list (placed
// detections or findings: any record with `category`, `text` and `key`); nothing else
// changes. Never fails.
template <typename Record>
void unify_name_keys(std::vector<Record>& records) {
  std::vector<PersonName> persons;
  for (const Record& record : records) {
    if (record.category == Category::personne) persons.push_back({record.text, record.key});
  }
  std::vector<std::string> keys = unified_name_keys(persons);
  std::size_t next = 0;
  for (Record& record : records) {
    if (record.category == Category::personne) record.key = std::move(keys[next++]);
  }
}

}  // namespace zephane::detect
