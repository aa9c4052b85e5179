/*
 * Gives mentions of one person a common key. unified_name_keys splits names into a surname key and
 * given names, then groups the mentions that have given names, fullest first, so a shorter form
 * joins a longer one. A second pass in input order reads the resulting key map; a surname-only
 * mention whose key is not in it takes the key of the surname's most frequent person. The grouping
 * must be finished before that pass, because it relies on the final counts.
 */
#include "zephane/detect/name_keys.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "detect/surname.h"
#include "detect/words.h"
#include "zephane/text/folding.h"

namespace zephane::detect {

namespace {

struct NameRecord {
  std::string surname_key;
  std::vector<std::string> given_names;
  std::string key;
};

struct PersonEntry {
  std::string surname_key;
  std::vector<std::string> given_names;
  std::string key;
  // Counts the mentions with given names merged into this person; surname-only mentions never add
  // to it.
  std::uint64_t count = 1;
};

// Word i of one list equals word i of the other over the shorter length.
bool given_names_agree(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Only the common prefix counts: {jean} agrees with {jean, pierre}, but {pierre} does not, since
  // the comparison starts at the first word.
  const std::size_t shorter = std::min(a.size(), b.size());
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(shorter), b.begin());
}

// The signature of each name, worked out once: a document names each person many times.
class Signatures {
 public:
  const NameSignature& of(std::string_view name) {
    // The map keeps views, so the names must outlive it. References handed out stay valid as it
    // grows, because a rehash does not move its elements.
    const auto [at, added] = signatures_.try_emplace(name);
    if (added) at->second = name_signature(name);
    return at->second;
  }

 private:
  std::unordered_map<std::string_view, NameSignature> signatures_;
};

std::vector<NameRecord> name_records(std::span<const PersonName> persons, Signatures& signatures) {
  std::vector<NameRecord> records;
  for (const PersonName& person : persons) {
    const NameSignature& signature = signatures.of(person.text);
    if (signature.given_names.empty()) continue;
    records.push_back({signature.surname_key.value_or(std::string()), signature.given_names,
                       std::string(person.key)});
  }
  return records;
}

// The people in the order they were met, found by surname: a document names thousands.
class People {
 public:
  // The first person of the surname whose given names agree with `given_names`.
  PersonEntry* agreeing(const std::string& surname_key,
                        const std::vector<std::string>& given_names) {
    const auto found = by_surname_.find(surname_key);
    if (found == by_surname_.end()) return nullptr;
    for (const std::size_t k : found->second) {
      // The pointer goes into `people_`, so it must not be used after the next add().
      if (given_names_agree(people_[k].given_names, given_names)) return &people_[k];
    }
    return nullptr;
  }

  void add(PersonEntry person) {
    by_surname_[person.surname_key].push_back(people_.size());
    people_.push_back(std::move(person));
  }

  // The person of the surname-only name: the most frequent, the last created among equals.
  const PersonEntry* of_surname(const std::string& surname_key) const {
    const auto found = by_surname_.find(surname_key);
    if (found == by_surname_.end()) return nullptr;
    const PersonEntry* best = nullptr;
    for (const std::size_t k : found->second) {
      if (best == nullptr || people_[k].count >= best->count) best = &people_[k];
    }
    return best;
  }

 private:
  std::vector<PersonEntry> people_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_surname_;  // ascending
};

}  // namespace

NameSignature name_signature(std::string_view name) {
  NameSignature signature;
  const std::vector<Word> words = split_at_white_space(name);
  if (const std::optional<std::string_view> surname = surname_word(name)) {
    for (const Word& word : words) {
      // Words from the surname on are left out; a name that opens with its surname has no given
      // names.
      if (word.text == *surname) break;
      signature.given_names.push_back(text::fold_text(word.text));
    }
    signature.surname_key = text::match_key(*surname);
  } else if (!words.empty()) {
    // Without a recognised surname the last word stands in and the given names stay empty, so the
    // name is treated as surname-only.
    signature.surname_key = text::match_key(words.back().text);
  }
  return signature;
}

std::vector<std::string> unified_name_keys(std::span<const PersonName> persons) {
  Signatures signatures;
  std::vector<NameRecord> records = name_records(persons, signatures);
  // Were {jean} first, {jean, pierre} and {jean, paul} would both join it and become one person.
  // Fullest first keeps those two apart, and {jean} joins whichever was met first.
  std::stable_sort(records.begin(), records.end(), [](const NameRecord& a, const NameRecord& b) {
    return a.given_names.size() > b.given_names.size();
  });

  People people;
  std::unordered_map<std::string_view, std::string> key_map;  // keys held by the records
  for (const NameRecord& record : records) {
    if (PersonEntry* person = people.agreeing(record.surname_key, record.given_names)) {
      key_map.insert_or_assign(record.key, person->key);
      ++person->count;
    } else {
      people.add({record.surname_key, record.given_names, record.key, 1});
      key_map.insert_or_assign(record.key, record.key);
    }
  }

  std::vector<std::string> keys;
  keys.reserve(persons.size());
  for (const PersonName& person : persons) {
    // The lookup is by key, so a surname-only mention that shares its key with a fuller one is
    // settled here.
    if (const auto mapped = key_map.find(person.key); mapped != key_map.end()) {
      keys.push_back(mapped->second);
      continue;
    }
    const NameSignature& signature = signatures.of(person.text);
    const PersonEntry* owner = nullptr;
    if (signature.given_names.empty() && signature.surname_key) {
      owner = people.of_surname(*signature.surname_key);
    }
    keys.emplace_back(owner != nullptr ? owner->key : person.key);
  }
  return keys;
}

}  // namespace zephane::detect
