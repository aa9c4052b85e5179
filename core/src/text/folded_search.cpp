/*
 * Finds a needle in a fold and gives its places back as ranges of the source text. find_needle
 * proposes places, by a plain search or from the index of word starts, and match_range refuses
 * those that touch a letter or digit and maps the others through the fold's offsets. search_folded
 * goes through a whole fold this way. search_across_joins looks only around the joins of a
 * tolerant fold, which JoinPairs must have gathered from that same fold.
 */
#include "text/folded_search.h"

#include <algorithm>
#include <optional>
#include <span>

#include "text/alphanumeric_steps.h"
#include "text/ascii_chars.h"
#include "zephane/text/unicode.h"

namespace zephane::text {

namespace {

// Steps back over whole characters and stops at `start`, so a range of white space alone comes
// back empty and match_range refuses it.
std::size_t trim_trailing_white_space(std::string_view text, std::size_t start, std::size_t end) {
  while (end > start) {
    const auto last = static_cast<unsigned char>(text[end - 1]);
    if (last < 0x80) {
      if (!is_ascii_white_space(last)) break;
      --end;
      continue;
    }
    const std::size_t before = previous_boundary(text, end);
    if (!is_white_space(decode_at(text, before).code_point)) break;
    end = before;
  }
  return end;
}

// The first place at or after `from` where `needle` stands in `haystack`, as
// std::string_view::find gives it, or with an index the first such word start.
std::size_t find_needle(std::string_view haystack, const WordStartIndex* index,
                        std::string_view needle, std::size_t from) {
  if (index == nullptr) return haystack.find(needle, from);
  const std::span<const std::uint32_t> places = index->candidates(needle);
  // The binary search needs the candidates in ascending order.
  auto place = std::lower_bound(places.begin(), places.end(), from);
  for (; place != places.end(); ++place) {
    // The last byte first: a place that shares only the first two bytes fails there.
    const std::size_t last = *place + needle.size() - 1;
    if (last >= haystack.size() || haystack[last] != needle.back()) continue;
    if (haystack.compare(*place, needle.size(), needle) == 0) return *place;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<ByteRange> match_range(std::string_view text, const FoldedText& folded,
                                     std::size_t at, std::size_t needle_size) {
  const std::string_view haystack = folded.text;
  const std::size_t after = at + needle_size;
  if (alphanumeric_before(haystack, at) || alphanumeric_at(haystack, after)) return std::nullopt;
  const std::size_t start = folded.source_offset(at);
  // The end is where the next folded byte comes from, so marks dropped after the match belong to
  // it: for "cafe", U+0301 and a space, the needle "cafe" ends at source byte 6, not 4.
  std::size_t e = folded.source_offset(after);
  // When the match ends inside the fold of a single character, both offsets are that character's
  // start, and the range takes the whole character.
  if (e <= start) e = start + decode_at(text, start).length;
  const std::size_t end = trim_trailing_white_space(text, start, e);
  if (end <= start) return std::nullopt;
  return ByteRange{start, end};
}

std::vector<ByteRange> search_folded(std::string_view text, const FoldedText& folded,
                                     std::string_view needle, const WordStartIndex* index) {
  if (index != nullptr && (!index->ready() || needle.size() < 2)) index = nullptr;
  std::vector<ByteRange> ranges;
  const std::string_view haystack = folded.text;

  std::size_t p = 0;
  while (p <= haystack.size()) {
    const std::size_t c = find_needle(haystack, index, needle, p);
    if (c == std::string_view::npos) break;
    if (const std::optional<ByteRange> range = match_range(text, folded, c, needle.size())) {
      ranges.push_back(*range);
    }
    // Goes on after the whole occurrence, refused or not, then past any UTF-8 continuation bytes
    // so that the next search starts on a character.
    p = c + needle.size();
    while (p < haystack.size() && (static_cast<unsigned char>(haystack[p]) & 0xC0) == 0x80) ++p;
  }
  return ranges;
}

bool overlaps_itself_at_word_start(std::string_view needle) {
  for (std::size_t i = 0; i < needle.size();) {
    const bool alphanumeric = step_over_alphanumeric(needle, i);
    // Compares what is left of the needle with its own beginning: in "ab ab" the rest after the
    // space is "ab", which matches. The empty rest at the end is left out, as it would match any
    // needle.
    if (i < needle.size() && !alphanumeric &&
        needle.compare(i, std::string_view::npos, needle, 0, needle.size() - i) == 0) {
      return true;
    }
  }
  return false;
}

JoinPairs::JoinPairs(std::string_view tolerant, const std::vector<std::size_t>& all_joins) {
  for (const std::size_t join : all_joins) {
    // bucket_of reads the bytes at join - 1 and join, so both must exist. `joins` and `buckets`
    // stay parallel.
    if (join == 0 || join >= tolerant.size()) continue;
    joins.push_back(join);
    buckets.push_back(BytePairs::bucket_of(tolerant, join - 1));
    pairs.add(buckets.back());
  }
}

std::vector<ByteRange> search_across_joins(std::string_view text, const FoldedText& tolerant,
                                           const JoinPairs& join_pairs, std::string_view needle) {
  std::vector<ByteRange> ranges;
  const std::string_view haystack = tolerant.text;
  const BytePairs pairs = pairs_of(needle);
  if (!pairs.shares_any(join_pairs.pairs)) return ranges;
  std::size_t next_start = 0;
  for (std::size_t k = 0; k < join_pairs.joins.size(); ++k) {
    // A match across this join would hold its two bytes side by side, so a skipped join loses
    // none; a shared bucket only costs a search.
    if (!pairs.holds(join_pairs.buckets[k])) continue;
    const std::size_t join = join_pairs.joins[k];
    // The matches that start before the join and end after it.
    const std::size_t earliest = join + 1 > needle.size() ? join + 1 - needle.size() : 0;
    const std::size_t first = std::max(next_start, earliest);
    if (first >= join) continue;
    // With a join at 10 and a needle of 4 bytes, the window is bytes 7 to 12, which leaves room
    // for starts at 7, 8 and 9 only.
    const std::string_view window = haystack.substr(first, join - first + needle.size() - 1);
    for (std::size_t found = window.find(needle); found != std::string_view::npos;
         found = window.find(needle, found + 1)) {
      if (const std::optional<ByteRange> range =
              match_range(text, tolerant, first + found, needle.size())) {
        ranges.push_back(*range);
      }
    }
    // Starts before this join are done, so a match that spans two joins is given once. This relies
    // on ascending joins.
    next_start = join;
  }
  return ranges;
}

}  // namespace zephane::text
