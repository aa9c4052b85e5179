/*
 * Chooses the values to search for in the exported copy, and words the refusal when problems were
 * found. Detections first become candidates, the texts of the treated ones, and
 * verification_values then normalises these, drops the short ones and merges duplicates. Both
 * steps compare texts through normalize_for_match, so spellings that it makes equal count as one
 * value.
 */
#include "zephane/export/verification.h"

#include <algorithm>
#include <unordered_set>

#include "export/match_text.h"
#include "zephane/text/unicode.h"

namespace zephane::exporting {

namespace {

// A value must hold this many letters or digits to be searched: shorter ones would be
// found by chance in any document.
constexpr std::size_t min_value_word_chars = 3;

// Counts decoded characters, not bytes, and stops at the third: "a-1" holds two and fails, "a-1b"
// passes.
bool has_enough_word_chars(std::string_view value) {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < value.size();) {
    const text::DecodedChar c = text::decode_at(value, offset);
    if (text::is_alphanumeric(c.code_point) && ++count >= min_value_word_chars) return true;
    offset += c.length;
  }
  return false;
}

}  // namespace

std::string verification_refusal_message(const Verification& verification) {
  std::string message(verification_refusal_prefix);
  for (const std::string& problem : verification.problems) message += "\n" + problem;
  return message;
}

std::vector<SearchText> verification_candidates(std::span<const document::Detection> detections,
                                                const DetectionIds& ids) {
  std::vector<bool> treated;
  treated.reserve(detections.size());
  for (const document::Detection& detection : detections) {
    treated.push_back(ids.contains(detection.id));
  }
  return verification_candidates_at(detections, treated);
}

// `treated` must hold a flag for each detection, in the same order: it is indexed without a check.
std::vector<SearchText> verification_candidates_at(std::span<const document::Detection> detections,
                                                   const std::vector<bool>& treated) {
  // A value the user left untreated elsewhere stays in the document on purpose.
  std::unordered_set<std::string> left;
  // A full pass of its own, since an untreated occurrence may come after a treated one with the
  // same text.
  for (std::size_t i = 0; i < detections.size(); ++i) {
    if (!treated[i]) left.insert(normalize_for_match(detections[i].text));
  }
  std::vector<SearchText> candidates;
  for (std::size_t i = 0; i < detections.size(); ++i) {
    const document::Detection& detection = detections[i];
    if (!treated[i] || detection.area || detection.cell) continue;
    // The test for empty spares normalising each text when nothing was left untreated.
    if (!left.empty() && left.contains(normalize_for_match(detection.text))) continue;
    candidates.push_back({detection.text, detection.category});
  }
  return candidates;
}

std::vector<CheckedValue> verification_values(std::span<const SearchText> candidates) {
  std::vector<CheckedValue> values;
  for (const SearchText& candidate : candidates) {
    std::string value = normalize_for_match(candidate.text);
    // Tested after normalising, on the form that is kept as the value.
    if (!has_enough_word_chars(value)) continue;
    const std::string_view written = text::trim_white_space(candidate.text);
    values.push_back({std::move(value), std::string(written), candidate.category});
  }
  // Stable, so that a value keeps the spelling of its first detection.
  std::ranges::stable_sort(values, {}, &CheckedValue::value);
  // std::unique merges only neighbours, so it relies on the sort above.
  const auto same = [](const CheckedValue& a, const CheckedValue& b) { return a.value == b.value; };
  values.erase(std::unique(values.begin(), values.end(), same), values.end());
  return values;
}

}  // namespace zephane::exporting
