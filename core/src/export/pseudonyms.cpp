#include "zephane/export/pseudonyms.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "zephane/text/unicode.h"

namespace zephane::exporting {

namespace {

bool is_key_prefix(std::string_view part) {
  return !part.empty() &&
         std::ranges::all_of(part, [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

}  // namespace

std::string_view pseudonym_prefix(std::string_view key, detect::Category category) {
  const std::size_t colon = key.find(':');
  if (colon != std::string_view::npos && is_key_prefix(key.substr(0, colon))) {
    return key.substr(0, colon);
  }
  return detect::category_prefix(category);
}

std::string pseudonym_label(std::string_view prefix, std::uint64_t number) {
  // Made in place: a document gives tens of thousands of labels.
  char digits[24];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, number);
  std::string label;
  label.reserve(prefix.size() + static_cast<std::size_t>(written.ptr - digits) + 3);
  label += '[';
  label += prefix;
  label += '_';
  label.append(digits, written.ptr);
  label += ']';
  return label;
}

DocumentLabels assign_labels(PseudonymState& state, std::span<const document::Detection> treated) {
  // The first detection of each key, in their order. A document has tens of thousands of
  // keys: they are sorted as copies side by side, and the trees then walked in key order,
  // each visit next to the previous one.
  std::vector<const document::Detection*> firsts;
  {
    std::unordered_set<std::string_view> seen;
    seen.reserve(treated.size());
    for (const document::Detection& detection : treated) {
      if (!detection.general && seen.insert(detection.key).second) firsts.push_back(&detection);
    }
  }
  std::string key_bytes;
  for (const document::Detection* first : firsts) key_bytes += first->key;
  std::vector<std::string_view> keys;
  keys.reserve(firsts.size());
  std::size_t offset = 0;
  for (const document::Detection* first : firsts) {
    keys.push_back(std::string_view(key_bytes).substr(offset, first->key.size()));
    offset += first->key.size();
  }
  std::vector<std::size_t> in_key_order(firsts.size());
  std::iota(in_key_order.begin(), in_key_order.end(), std::size_t{0});
  std::ranges::sort(in_key_order, {}, [&](std::size_t i) { return keys[i]; });

  // A key the state knows keeps its label; the others are numbered in their order.
  std::vector<std::string> labels(firsts.size());
  std::vector<bool> known(firsts.size(), false);
  for (const std::size_t i : in_key_order) {
    const auto found = state.labels.find(firsts[i]->key);
    if (found == state.labels.end()) continue;
    labels[i] = found->second;
    known[i] = true;
  }
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    if (known[i]) continue;
    const std::string prefix(pseudonym_prefix(firsts[i]->key, firsts[i]->category));
    labels[i] = pseudonym_label(prefix, ++state.counters[prefix]);
  }

  // Walked in key order, a state that held no key before gets each new one at its end.
  const bool fresh = state.labels.empty();
  DocumentLabels document_labels;
  for (const std::size_t i : in_key_order) {
    const std::string& key = firsts[i]->key;
    if (!known[i]) {
      state.labels.emplace_hint(fresh ? state.labels.end() : state.labels.lower_bound(key), key,
                                labels[i]);
    }
    document_labels.emplace_hint(document_labels.end(), key, std::move(labels[i]));
  }
  return document_labels;
}

std::vector<table::Correspondence> build_correspondences(
    std::span<const document::Detection> treated, const DocumentLabels& labels) {
  std::vector<table::Correspondence> entries;
  // A document has thousands of keys: each looked up by hash, once per detection, and its
  // label's entry found when the key is first met (keys may share a label).
  constexpr std::size_t no_entry = static_cast<std::size_t>(-1);
  struct KeyEntry {
    const std::string* label;
    std::size_t entry;
  };
  std::unordered_map<std::string_view, KeyEntry> entry_of_key;
  entry_of_key.reserve(labels.size());
  for (const auto& [key, label] : labels) entry_of_key.emplace(key, KeyEntry{&label, no_entry});
  std::unordered_map<std::string_view, std::size_t> entry_of_label;
  entry_of_label.reserve(labels.size());
  entries.reserve(labels.size());
  std::string value;  // its memory serves again: most values are met before
  for (const document::Detection& detection : treated) {
    if (detection.general) continue;
    const auto found = entry_of_key.find(detection.key);
    if (found == entry_of_key.end()) continue;
    KeyEntry& key_entry = found->second;
    text::collapse_white_space_into(detection.text, value);
    if (key_entry.entry == no_entry) {
      const auto [entry, added] = entry_of_label.try_emplace(*key_entry.label, entries.size());
      key_entry.entry = entry->second;
      if (added) {
        entries.push_back({*key_entry.label, std::string(detection.category_label), {value}});
        continue;
      }
    }
    std::vector<std::string>& values = entries[key_entry.entry].values;
    if (std::ranges::find(values, value) == values.end()) values.push_back(value);
  }
  return entries;
}

}  // namespace zephane::exporting
