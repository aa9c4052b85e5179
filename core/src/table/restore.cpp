/*
 * Puts the original values back where a text holds pseudonym labels. LabelFinder::build turns the
 * table into one regular expression and a map keyed by upper-case prefix and number; find runs
 * that expression and looks up each match, and restore copies the text with known labels replaced
 * and unknown ones left as written. Labels that stand for several different values are gathered
 * with their places in MergedPlaces, which then folds them into the report, also when two reports
 * are joined.
 */
#include "zephane/table/restore.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>

#include "zephane/text/folding.h"
#include "zephane/text/regex.h"
#include "zephane/text/unicode.h"

namespace zephane::table {

namespace {

using LabelKey = std::pair<std::string, std::uint32_t>;  // as LabelFinder's

struct LabelTable {
  std::vector<std::string> prefixes;  // distinct, in the order first met
  std::map<LabelKey, detail::KnownLabel> values;
};

// ASCII digits, at most 4294967295, after an optional single "+" when allowed.
std::optional<std::uint32_t> parse_label_number(std::string_view digits, bool plus_allowed) {
  if (plus_allowed && digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so value stays below 2^32 before the next multiplication and the
    // 64-bit sum cannot overflow, however many digits follow. Leading zeros are harmless: "007"
    // gives 7.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The prefix and number of a table pseudonym such as "[PERSONNE_1]", or none.
std::optional<LabelKey> read_pseudonym(std::string_view pseudonym) {
  std::string_view label = text::trim_white_space(pseudonym);
  while (label.starts_with('[')) label.remove_prefix(1);
  while (label.ends_with(']')) label.remove_suffix(1);
  // The last underscore separates the number, so a prefix may hold underscores itself:
  // "[NOM_DE_LIEU_12]" gives "NOM_DE_LIEU" and 12.
  const std::size_t underscore = label.rfind('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  // Without a prefix the label would be a bare number, and every number of the text
  // would be taken for it.
  if (underscore == 0) return std::nullopt;
  const auto number = parse_label_number(label.substr(underscore + 1), true);
  if (!number) return std::nullopt;
  return LabelKey{text::to_upper_full(label.substr(0, underscore)), *number};
}

LabelTable read_labels(const std::vector<Correspondence>& entries) {
  LabelTable labels;
  std::unordered_set<std::string> seen;
  for (const Correspondence& entry : entries) {
    auto key = read_pseudonym(entry.pseudonym);
    if (!key) continue;
    // The prefix is copied here before the key is moved into the map below. When two entries share
    // a key, the later one wins.
    if (seen.insert(key->first).second) labels.prefixes.push_back(key->first);
    labels.values.insert_or_assign(
        std::move(*key),
        detail::KnownLabel{std::string(longest_value(entry.values)), merged_label(entry)});
  }
  return labels;
}

// A prefix that begins another one is tried after it, since the engine takes the first
// alternative that matches.
void sort_patterns_longest_first(std::vector<std::string>& prefixes) {
  std::ranges::stable_sort(prefixes, std::ranges::greater{},
                           [](const std::string& prefix) { return prefix.size(); });
}

// The vowels also stand for their accented forms.
std::string restore_char_class(char32_t c) {
  switch (c) {
    case U'A':
      return "[AÀÂ]";
    case U'E':
      return "[EÉÈÊË]";
    case U'I':
      return "[IÎÏ]";
    case U'O':
      return "[OÔ]";
    case U'U':
      return "[UÙÛÜ]";
    default:
      break;
  }
  std::string fragment;
  if (std::u32string_view(U"\\.+*?()|[]{}^$#&-~").find(c) != std::u32string_view::npos) {
    fragment.push_back('\\');
  }
  text::append_utf8(fragment, c);
  return fragment;
}

// For the prefix "NOM", the bracketed form accepts "[NOM_1]", "[ nom 1 ]" and "[NOM1]", while the
// bare form insists on "_" or "-", so that "nom 1" in ordinary prose is left alone. The closing \b
// keeps a bare number from being cut short or taken from the front of a longer word.
std::string restore_pattern(const std::vector<std::string>& prefixes) {
  std::string alternatives;
  for (const std::string& prefix : prefixes) {
    if (!alternatives.empty()) alternatives.push_back('|');
    for (std::size_t i = 0; i < prefix.size();) {
      const text::DecodedChar decoded = text::decode_at(prefix, i);
      alternatives += restore_char_class(decoded.code_point);
      i += decoded.length;
    }
  }
  // Bracketed labels: groups 1 and 2; bare labels: groups 3 and 4.
  return "(?i)\\[\\s*\\b(" + alternatives + ")[ _\\-]?(\\d+)\\s*\\]|\\b(" + alternatives +
         ")[_\\-](\\d+)\\b";
}

}  // namespace

// Values that differ only in white space count as one, and the first spelling met is kept. With
// fewer than two distinct values nothing was merged, so the result is none.
std::optional<MergedLabel> merged_label(const Correspondence& entry) {
  MergedLabel merged{
      .label = entry.pseudonym, .value = std::string(longest_value(entry.values)), .values = {}};
  std::unordered_set<std::string> spellings;
  for (const std::string& value : entry.values) {
    if (spellings.insert(text::collapse_white_space(value)).second) merged.values.push_back(value);
  }
  if (merged.values.size() < 2) return std::nullopt;
  return merged;
}

namespace {

std::string place_key(const RestorePlace& place) {
  return std::to_string(place.page) + '\x1F' + std::to_string(place.line) + '\x1F' + place.sheet +
         '\x1F' + place.cell + '\x1F' + place.part;
}

}  // namespace

// labels_ and noted_ run in parallel: the place keys of the label at index i are in noted_[i], so
// both must grow together. A call without a place only registers the label, and a place already
// noted is dropped.
void MergedPlaces::note(const MergedLabel& label, std::optional<RestorePlace> place) {
  auto noted = std::ranges::find(labels_, label.label, &MergedLabel::label);
  if (noted == labels_.end()) {
    labels_.push_back(
        MergedLabel{.label = label.label, .value = label.value, .values = label.values});
    noted_.emplace_back();
    noted = std::prev(labels_.end());
  }
  if (!place) return;
  const auto at = static_cast<std::size_t>(noted - labels_.begin());
  if (noted_[at].insert(place_key(*place)).second) noted->places.push_back(std::move(*place));
}

// Rebuilds the report's list through note_all, its existing labels first, so they keep their order
// and a label found on both sides ends up once with its places joined. Consumes this object.
void MergedPlaces::add_to(RestoreReport& report) && {
  if (labels_.empty()) return;
  MergedPlaces all;
  for (MergedLabel& label : report.merged) all.note_all(std::move(label));
  for (MergedLabel& label : labels_) all.note_all(std::move(label));
  report.merged = std::move(all.labels_);
}

void MergedPlaces::note_all(MergedLabel label) {
  std::vector<RestorePlace> places = std::move(label.places);
  label.places.clear();
  // Registers the label even when it has no places, which the loop alone would lose.
  note(label, std::nullopt);
  for (RestorePlace& place : places) note(label, std::move(place));
}

// On a tie the later value wins: "Ana" then "Bob" gives "Bob". An empty list gives an empty view;
// otherwise the view points into values and must not outlive them.
std::string_view longest_value(const std::vector<std::string>& values) {
  std::string_view longest;
  std::size_t most = 0;
  for (const std::string& value : values) {
    const std::size_t count = text::count_chars(value);
    if (count >= most) {
      most = count;
      longest = value;
    }
  }
  return longest;
}

Result<LabelFinder> LabelFinder::build(const std::vector<Correspondence>& entries) {
  LabelTable labels = read_labels(entries);
  LabelFinder finder;
  // With no usable label the finder keeps no pattern, and find then reports no matches. An empty
  // alternation would instead match bare bracketed numbers such as "[12]".
  if (labels.prefixes.empty()) return finder;
  sort_patterns_longest_first(labels.prefixes);
  auto pattern = text::Regex::compile(restore_pattern(labels.prefixes));
  // Valid by construction: only the engine's size limit can refuse it.
  if (!pattern) {
    return fail("Restauration impossible : la table contient trop de libellés différents.");
  }
  finder.pattern_ = std::move(*pattern);
  finder.values_ = std::move(labels.values);
  return finder;
}

Result<std::vector<LabelMatch>> LabelFinder::find(std::string_view text) const {
  std::vector<LabelMatch> found;
  if (!pattern_) return found;
  auto matches = pattern_->find_all(text);
  if (!matches) return std::unexpected(std::move(matches).error());
  found.reserve(matches->size());
  for (const text::RegexMatch& match : *matches) {
    // Group 1 takes part only in the bracketed alternative, so its presence tells which pair of
    // groups holds the prefix and number.
    const bool bracketed = match.group(text, 1).has_value();
    const std::string_view prefix = *match.group(text, bracketed ? 1 : 3);
    const std::string_view number = *match.group(text, bracketed ? 2 : 4);
    const LabelKey key{text::to_upper_full(text::fold_text(prefix)),
                       parse_label_number(number, false).value_or(0)};
    LabelMatch label{.start = match.whole.start, .end = match.whole.end, .value = {}};
    if (const auto known = values_.find(key); known != values_.end()) {
      label.value = known->second.value;
      // Points into values_, so the match must not be used after this finder is gone.
      if (known->second.merged) label.merged = &*known->second.merged;
    }
    found.push_back(std::move(label));
  }
  return found;
}

Result<RestoredText> LabelFinder::restore(std::string_view text, const PlaceOf& place_of) const {
  auto labels = find(text);
  if (!labels) return std::unexpected(std::move(labels).error());
  RestoredText restored;
  MergedPlaces merged;
  std::unordered_set<std::string_view> listed_unknown;
  std::size_t copied = 0;
  // copied is the end of the last label handled. In "Vu [NOM_1]." the label spans 3 to 10: "Vu "
  // is copied, then the value, and the "." after the loop. Inserted values are not searched again,
  // so one that looks like a label stays as it is.
  for (const LabelMatch& label : *labels) {
    restored.text.append(text.substr(copied, label.start - copied));
    copied = label.end;
    if (label.value) {
      restored.text.append(*label.value);
      ++restored.report.replaced;
      // The place is asked for by offset in the source text, not in the restored one.
      if (label.merged) merged.note(*label.merged, place_of ? place_of(label.start) : std::nullopt);
      continue;
    }
    const std::string_view written = text.substr(label.start, label.end - label.start);
    restored.text.append(written);
    // Each unknown spelling is listed once, in order of first appearance, whereas replaced counts
    // every occurrence.
    if (listed_unknown.insert(written).second) restored.report.unknown.emplace_back(written);
  }
  restored.text.append(text.substr(copied));
  std::move(merged).add_to(restored.report);
  return restored;
}

Result<RestoredText> restore_text(std::string_view text,
                                  const std::vector<Correspondence>& entries) {
  Result<LabelFinder> finder = LabelFinder::build(entries);
  if (!finder) return std::unexpected(std::move(finder).error());
  return finder->restore(text);
}

namespace {

// Also drops repeats within from itself, since each label is compared with those just added. The
// strings taken are left moved-from.
void append_new(std::vector<std::string>& into, std::vector<std::string>& from) {
  for (std::string& label : from) {
    if (std::find(into.begin(), into.end(), label) == into.end()) into.push_back(std::move(label));
  }
}

}  // namespace

void merge_restore_report(RestoreReport& into, RestoreReport from) {
  into.replaced += from.replaced;
  append_new(into.unknown, from.unknown);
  append_new(into.undrawn, from.undrawn);
  if (from.merged.empty()) return;
  MergedPlaces merged;
  for (MergedLabel& label : from.merged) merged.note_all(std::move(label));
  std::move(merged).add_to(into);
}

}  // namespace zephane::table
