#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/alphanumeric_steps.h"
#include "text/ascii_chars.h"
#include "text/fold_offsets.h"
#include "text/folded_search.h"
#include "text/word_start_index.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::text {

namespace {

constexpr std::size_t tolerant_min_alphanumerics = 5;

// The maximal runs of characters that are (or are not) white space.
template <typename Visit>
void for_each_word(std::string_view text, Visit visit) {
  // The length of the white-space character at `i`, or 0 when there is another character.
  const auto space_at = [&](std::size_t i) -> std::size_t {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) return is_ascii_white_space(byte) ? 1 : 0;
    const DecodedChar d = decode_at(text, i);
    return is_white_space(d.code_point) ? d.length : 0;
  };
  const auto other_length = [&](std::size_t i) -> std::size_t {
    return static_cast<unsigned char>(text[i]) < 0x80 ? 1 : decode_at(text, i).length;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    for (std::size_t length; i < text.size() && (length = space_at(i)) != 0;) i += length;
    const std::size_t start = i;
    while (i < text.size() && space_at(i) == 0) i += other_length(i);
    if (i > start) visit(text.substr(start, i - start));
  }
}

// Adds the tolerant ranges that overlap no exact range and no tolerant range added before.
// Both lists come sorted by start.
void merge_tolerant(std::vector<ByteRange>& ranges, const std::vector<ByteRange>& tolerant) {
  if (tolerant.empty()) return;
  const std::size_t exact_count = ranges.size();
  std::vector<std::uint64_t> exact_end_so_far(exact_count);
  std::uint64_t max_end = 0;
  for (std::size_t k = 0; k < exact_count; ++k)
    exact_end_so_far[k] = max_end = std::max(max_end, ranges[k].end);

  std::uint64_t tolerant_max_end = 0;
  bool any_tolerant = false;
  for (const ByteRange& candidate : tolerant) {
    const auto starts_before_end = std::partition_point(
        ranges.begin(), ranges.begin() + static_cast<std::ptrdiff_t>(exact_count),
        [&](const ByteRange& r) { return r.start < candidate.end; });
    const auto before = static_cast<std::size_t>(starts_before_end - ranges.begin());
    if (before > 0 && exact_end_so_far[before - 1] > candidate.start) continue;
    if (any_tolerant && tolerant_max_end > candidate.start) continue;
    ranges.push_back(candidate);
    tolerant_max_end = std::max(tolerant_max_end, candidate.end);
    any_tolerant = true;
  }
}

// Whether `text` is ASCII words joined by single spaces: its own needle.
bool is_single_spaced_ascii(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == ' ' ? text[i - 1] == ' ' : !plain_ascii[byte]) return false;
  }
  return true;
}

// The needle of a term from its fold: its words joined by single spaces, `folded` itself
// when it is so already, else built in `storage`. White space folds into white space only,
// and nothing else does, so the fold of a term has the words of the fold of the term trimmed.
std::string_view needle_of_folded(std::string_view folded, std::string& storage) {
  if (is_single_spaced_ascii(folded)) return folded;
  for_each_word(folded, [&](std::string_view word) {
    if (!storage.empty()) storage.push_back(' ');
    storage.append(word);
  });
  return storage;
}

// The exact ranges, then the tolerant ones that overlap none before them, sorted.
// `search(needle, mode)` gives the ranges of one fold. When both folds are the same, the
// tolerant search could add nothing and is left out.
template <typename Search>
std::vector<ByteRange> needle_occurrences(std::string_view needle, Search search,
                                          bool folds_differ) {
  if (needle.empty()) return {};
  std::vector<ByteRange> ranges = search(needle, MatchMode::exact);
  if (!folds_differ || !has_alphanumerics(needle, tolerant_min_alphanumerics)) return ranges;
  const std::size_t exact_count = ranges.size();
  merge_tolerant(ranges, search(needle, MatchMode::tolerant));
  if (ranges.size() == exact_count) return ranges;
  std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  return ranges;
}

}  // namespace

std::vector<ByteRange> match_folded_words(std::string_view text, std::string_view needle,
                                          MatchMode mode) {
  if (needle.empty()) return {};
  return search_folded(text, fold_with_offsets(text, mode), needle);
}

std::vector<ByteRange> find_term_occurrences(std::string_view text, std::string_view term) {
  const FoldedText exact = fold_with_offsets(text, MatchMode::exact);
  const auto search = [&](std::string_view needle, MatchMode mode) {
    if (mode == MatchMode::exact) return search_folded(text, exact, needle);
    return search_folded(text, fold_with_offsets(text, MatchMode::tolerant), needle);
  };
  const std::string folded = fold_text(term);
  std::string storage;
  return needle_occurrences(needle_of_folded(folded, storage), search, true);
}

struct TermSearch::Folds {
  explicit Folds(std::string_view source)
      : text(source),
        difference(fold_with_offsets(text, exact, MatchMode::exact)),
        tolerant(tolerant_fold(text, exact, difference)),
        join_pairs(tolerant.text, difference.joins),
        exact_index(exact.text) {}

  std::string_view text;
  FoldedText exact;
  FoldDifference difference;
  FoldedText tolerant;
  JoinPairs join_pairs;
  WordStartIndex exact_index;
};

TermSearch::TermSearch(std::string_view text) : folds_(std::make_unique<const Folds>(text)) {}

TermSearch::~TermSearch() = default;
TermSearch::TermSearch(TermSearch&&) noexcept = default;
TermSearch& TermSearch::operator=(TermSearch&&) noexcept = default;

std::vector<ByteRange> TermSearch::occurrences(std::string_view term) const {
  return occurrences_of_folded(fold_text(term));
}

std::vector<ByteRange> TermSearch::occurrences_of_folded(std::string_view folded_term) const {
  const Folds& folds = *folds_;
  // Both searches are for one needle: whether it can hide its own occurrences is found once.
  const auto search = [&, hides_itself = std::optional<bool>()](std::string_view needle,
                                                                MatchMode mode) mutable {
    if (!hides_itself) hides_itself = overlaps_itself_at_word_start(needle);
    if (mode == MatchMode::exact) {
      return search_folded(folds.text, folds.exact, needle,
                           *hides_itself ? nullptr : &folds.exact_index);
    }
    if (folds.difference.spaces_dropped_only && !*hides_itself) {
      return search_across_joins(folds.text, folds.tolerant, folds.join_pairs, needle);
    }
    return search_folded(folds.text, folds.tolerant, needle);
  };
  std::string storage;
  return needle_occurrences(needle_of_folded(folded_term, storage), search,
                            folds.difference.folds_differ);
}

std::string term_needle(std::string_view folded_term) {
  std::string storage;
  return std::string(needle_of_folded(folded_term, storage));
}

std::size_t FoldedTerms::add(std::string_view folded_term) {
  std::string storage;
  return needles_.add(needle_of_folded(folded_term, storage));
}

std::vector<TermRange> TermSearch::occurrences(const FoldedTerms& terms) const {
  const Folds& folds = *folds_;
  const TermSet& needles = terms.needles_;
  // A needle that can hide its own occurrences is searched alone, where it stands at all:
  // the set gives every occurrence, and such a search passes over some.
  std::vector<std::size_t> alone;
  const auto keep = [&](const TermHit& hit) {
    if (!needles.overlaps_itself(hit.term)) return true;
    if (alone.empty() || alone.back() != hit.term) alone.push_back(hit.term);
    return false;
  };
  std::vector<TermRange> exact;
  for (const TermHit& hit : needles.find_all(folds.exact.text)) {
    if (!keep(hit)) continue;
    if (const std::optional<ByteRange> range =
            match_range(folds.text, folds.exact, hit.start, hit.end - hit.start)) {
      exact.push_back({hit.term, *range});
    }
  }
  // As occurrences_of_folded merges them: only a tolerant match across a join can be kept
  // when the tolerant fold only drops spaces.
  std::vector<TermRange> tolerant;
  if (folds.difference.folds_differ) {
    const std::vector<std::size_t>& joins = folds.join_pairs.joins;
    const auto crosses_join = [&](const TermHit& hit) {
      const auto after_start = std::upper_bound(joins.begin(), joins.end(), hit.start);
      return after_start != joins.end() && *after_start < hit.end;
    };
    for (const TermHit& hit : needles.find_all(folds.tolerant.text)) {
      if (!keep(hit)) continue;
      if (!has_alphanumerics(needles.term(hit.term), tolerant_min_alphanumerics)) continue;
      if (folds.difference.spaces_dropped_only && !crosses_join(hit)) continue;
      if (const std::optional<ByteRange> range =
              match_range(folds.text, folds.tolerant, hit.start, hit.end - hit.start)) {
        tolerant.push_back({hit.term, *range});
      }
    }
  }
  const auto by_term = [](const TermRange& a, const TermRange& b) { return a.term < b.term; };
  std::stable_sort(exact.begin(), exact.end(), by_term);
  std::stable_sort(tolerant.begin(), tolerant.end(), by_term);
  std::sort(alone.begin(), alone.end());
  alone.erase(std::unique(alone.begin(), alone.end()), alone.end());

  std::vector<TermRange> found;
  found.reserve(exact.size());
  auto next_exact = exact.begin();
  auto next_tolerant = tolerant.begin();
  auto next_alone = alone.begin();
  std::vector<ByteRange> ranges;
  std::vector<ByteRange> tolerant_ranges;
  while (next_exact != exact.end() || next_tolerant != tolerant.end() ||
         next_alone != alone.end()) {
    std::size_t term = std::numeric_limits<std::size_t>::max();
    if (next_exact != exact.end()) term = next_exact->term;
    if (next_tolerant != tolerant.end()) term = std::min(term, next_tolerant->term);
    if (next_alone != alone.end()) term = std::min(term, *next_alone);
    if (next_alone != alone.end() && *next_alone == term) {
      ++next_alone;
      for (const ByteRange& range : occurrences_of_folded(needles.term(term))) {
        found.push_back({term, range});
      }
      continue;
    }
    ranges.clear();
    for (; next_exact != exact.end() && next_exact->term == term; ++next_exact) {
      ranges.push_back(next_exact->range);
    }
    tolerant_ranges.clear();
    for (; next_tolerant != tolerant.end() && next_tolerant->term == term; ++next_tolerant) {
      tolerant_ranges.push_back(next_tolerant->range);
    }
    const std::size_t exact_count = ranges.size();
    merge_tolerant(ranges, tolerant_ranges);
    if (ranges.size() != exact_count) {
      std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
      });
    }
    for (const ByteRange& range : ranges) found.push_back({term, range});
  }
  return found;
}

}  // namespace zephane::text
