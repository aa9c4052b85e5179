#pragma once

// The search of one needle in one fold of a text, giving back ranges of the source.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/byte_pairs.h"
#include "text/fold_offsets.h"
#include "text/word_start_index.h"
#include "zephane/text/folding.h"

namespace zephane::text {

// The ranges of `text` whose folded form is `needle` standing as a whole. A place with a
// letter or digit before it is always refused, so the index of word starts finds the same
// ranges; it must not be given for a needle that can hide its own occurrences.
std::vector<ByteRange> search_folded(std::string_view text, const FoldedText& folded,
                                     std::string_view needle,
                                     const WordStartIndex* index = nullptr);

// The source range of the match of a needle of `needle_size` bytes at folded byte `at`,
// when it stands as a whole and holds more than white space.
std::optional<ByteRange> match_range(std::string_view text, const FoldedText& folded,
                                     std::size_t at, std::size_t needle_size);

// Whether an occurrence of `needle` can begin inside another one, just after a character
// of it that is no letter or digit ("ab ab" in "ab ab ab"). A search that refuses the first
// goes on after it and so passes over the second: only a search that visits every place,
// not only the word starts, gives the same ranges.
bool overlaps_itself_at_word_start(std::string_view needle);

// The joins of a tolerant fold that have a byte on either side, with the bucket of the two
// bytes about each, so that a needle with none of those pairs passes them all at once.
struct JoinPairs {
  JoinPairs(std::string_view tolerant, const std::vector<std::size_t>& all_joins);

  std::vector<std::size_t> joins;
  std::vector<BytePairs::Bucket> buckets;
  BytePairs pairs;
};

// The tolerant ranges of `needle` that merge_tolerant can keep, when the tolerant fold only
// drops spaces of the exact one and the needle cannot hide its own occurrences. A tolerant
// match with no join inside it stands, with the same neighbours or spaces for neighbours,
// in the exact fold as well, where it gives the same range: it overlaps that exact range
// and is never kept. So only the matches across a join are looked for, and only at the
// joins whose two bytes the needle holds side by side.
std::vector<ByteRange> search_across_joins(std::string_view text, const FoldedText& tolerant,
                                           const JoinPairs& join_pairs, std::string_view needle);

}  // namespace zephane::text
