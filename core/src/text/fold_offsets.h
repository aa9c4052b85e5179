#pragma once

// The fold of a text together with where each folded byte comes from in the source, so that
// a term found in the fold is given back as a range of the source. The tolerant fold also
// joins a word that a line break cut in two.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/text/folding.h"

namespace zephane::text {

// Where a run of folded bytes comes from: either byte for byte from the source bytes that
// start at `source_start` (ASCII runs, one-byte folds), or all from the one character at
// `source_start` that folded into them.
struct FoldPiece {
  std::size_t folded_start = 0;
  std::size_t source_start = 0;
  bool byte_for_byte = true;
};

// A folded text and where its bytes come from in the source. Pieces rather than one offset
// per byte: a page folds into a few pieces per accented word, and offsets are looked up
// only where a term is found.
struct FoldedText {
  static constexpr std::size_t block_size = 32;

  std::string text;
  std::vector<FoldPiece> pieces;  // sorted by folded_start, the first at 0
  // For each block of `block_size` folded bytes, the piece that holds its first byte, so
  // that a look-up steps over a few pieces at most.
  std::vector<std::size_t> block_pieces;
  std::size_t source_size = 0;

  void index_blocks() {
    block_pieces.resize((text.size() + block_size - 1) / block_size);
    std::size_t piece = 0;
    for (std::size_t block = 0; block < block_pieces.size(); ++block) {
      while (piece + 1 < pieces.size() && pieces[piece + 1].folded_start <= block * block_size) {
        ++piece;
      }
      block_pieces[block] = piece;
    }
  }

  // A fold made of `base` without the spaces before `base_joins` has no pieces of its own:
  // its offsets are those of the same bytes in `base`.
  const FoldedText* base = nullptr;
  const std::vector<std::size_t>* base_joins = nullptr;

  // The source offset of the character that produced folded byte `at`; the length of the
  // source for the end of the fold.
  std::size_t source_offset(std::size_t at) const {
    if (at >= text.size()) return source_size;
    if (base != nullptr) {
      const auto dropped_before = std::upper_bound(base_joins->begin(), base_joins->end(), at);
      return base->source_offset(at +
                                 static_cast<std::size_t>(dropped_before - base_joins->begin()));
    }
    std::size_t piece = block_pieces[at / block_size];
    while (piece + 1 < pieces.size() && pieces[piece + 1].folded_start <= at) ++piece;
    const FoldPiece& found = pieces[piece];
    return found.byte_for_byte ? found.source_start + (at - found.folded_start)
                               : found.source_start;
  }
};

// How the tolerant fold of a text differs from its exact fold. They differ once one of
// them takes a space the other leaves out: no other place can give that space's source
// offset.
struct FoldDifference {
  bool folds_differ = false;
  // Whether the tolerant fold is the exact one without some of its spaces, as it is unless
  // a character that folds to nothing stands by a line break.
  bool spaces_dropped_only = true;
  // Where the tolerant fold joins two pieces the exact fold keeps apart: the offset in the
  // tolerant fold of the byte after each dropped space, ascending.
  std::vector<std::size_t> joins;
};

// The fold of `text` in `mode`, written to `out`. The exact fold also gives how the
// tolerant one differs from it.
FoldDifference fold_with_offsets(std::string_view text, FoldedText& out, MatchMode mode);

FoldedText fold_with_offsets(std::string_view text, MatchMode mode);

// The tolerant fold of `text`, when it differs from `exact` only by the spaces dropped
// before `difference.joins`, is made from it without another walk over the text. The
// result reads `exact` and `difference` for its offsets; empty when the folds do not
// differ.
FoldedText tolerant_fold(std::string_view text, const FoldedText& exact,
                         const FoldDifference& difference);

}  // namespace zephane::text
