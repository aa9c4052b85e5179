#include "zephane/export/pseudonyms.h"

#include <algorithm>
#include <unordered_map>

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
  return "[" + std::string(prefix) + "_" + std::to_string(number) + "]";
}

DocumentLabels assign_labels(PseudonymState& state, std::span<const document::Detection> treated) {
  DocumentLabels document_labels;
  for (const document::Detection& detection : treated) {
    if (detection.general) continue;
    const auto [label, added] = document_labels.try_emplace(detection.key);
    if (!added) continue;
    auto known = state.labels.lower_bound(detection.key);
    if (known == state.labels.end() || known->first != detection.key) {
      const std::string prefix(pseudonym_prefix(detection.key, detection.category));
      const std::uint64_t number = ++state.counters[prefix];
      known = state.labels.emplace_hint(known, detection.key, pseudonym_label(prefix, number));
    }
    label->second = known->second;
  }
  return document_labels;
}

std::string collapse_whitespace(std::string_view text) {
  std::string collapsed;
  bool pending_space = false;
  for (std::size_t offset = 0; offset < text.size();) {
    const text::DecodedChar c = text::decode_at(text, offset);
    if (text::is_white_space(c.code_point)) {
      pending_space = !collapsed.empty();
    } else {
      if (pending_space) collapsed += ' ';
      pending_space = false;
      collapsed.append(text.substr(offset, c.length));
    }
    offset += c.length;
  }
  return collapsed;
}

std::vector<table::Correspondence> build_correspondences(
    std::span<const document::Detection> treated, const DocumentLabels& labels) {
  std::vector<table::Correspondence> entries;
  // A document has thousands of labels: looked up by hash, once per detection.
  std::unordered_map<std::string_view, const std::string*> label_of_key;
  label_of_key.reserve(labels.size());
  for (const auto& [key, label] : labels) label_of_key.emplace(key, &label);
  std::unordered_map<std::string_view, std::size_t> entry_of_label;
  for (const document::Detection& detection : treated) {
    if (detection.general) continue;
    const auto found = label_of_key.find(detection.key);
    if (found == label_of_key.end()) continue;
    const std::string& label = *found->second;
    std::string value = collapse_whitespace(detection.text);
    const auto [entry, added] = entry_of_label.try_emplace(label, entries.size());
    if (added) {
      entries.push_back({label, std::string(detection.category_label), {std::move(value)}});
      continue;
    }
    std::vector<std::string>& values = entries[entry->second].values;
    if (std::ranges::find(values, value) == values.end()) values.push_back(std::move(value));
  }
  return entries;
}

}  // namespace zephane::exporting
