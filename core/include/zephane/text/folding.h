#pragma once

// Comparison of names, words and values without regard to case, accents or the
// typographic apostrophe, and the search of a term's occurrences in a text.
// All functions are pure and may be called from any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/text/term_set.h"

namespace zephane::text {

// A half-open byte range of a UTF-8 text, on character boundaries.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// NFD, marks dropped, simple lower case, U+2019 turned into "'".
std::string fold_text(std::string_view text);

// The alphanumeric characters of the folded text, in order.
std::string match_key(std::string_view text);

// match_key(text) appended to `key`, for a caller that puts it after a prefix.
void append_match_key(std::string& key, std::string_view text);

// Where `term` occurs in `text` as a whole: disjoint ranges sorted by start, then end.
std::vector<ByteRange> find_term_occurrences(std::string_view text, std::string_view term);

enum class MatchMode { exact, tolerant };

// `needle` must already be folded with single spaces between its words. The tolerant
// mode also finds a word cut in two by a line break.
std::vector<ByteRange> match_folded_words(std::string_view text, std::string_view needle,
                                          MatchMode mode);

// The words of a folded term joined by single spaces: what a search compares, so that
// terms with one needle have the same occurrences in any text.
std::string term_needle(std::string_view folded_term);

// Folded terms searched together in a text: TermSearch::occurrences(terms) gives for each
// what occurrences_of_folded gives it, in one pass over the text whatever their number.
// Build once, then search from any thread.
class FoldedTerms {
 public:
  // Adds a term folded already (fold_text) and gives its number: 0, then 1, 2…
  std::size_t add(std::string_view folded_term);
  std::size_t size() const { return needles_.size(); }

 private:
  friend class TermSearch;
  TermSet needles_;  // each term's words joined by single spaces, under the term's number
};

// An occurrence of one of a set's terms.
struct TermRange {
  std::size_t term = 0;
  ByteRange range;
  friend bool operator==(const TermRange&, const TermRange&) = default;
};

// A text folded once for many term searches (propagation looks for every known value in
// one page): occurrences(term) gives exactly find_term_occurrences(text, term). The text
// must outlive the search. Any thread, once built.
class TermSearch {
 public:
  explicit TermSearch(std::string_view text);
  ~TermSearch();
  TermSearch(TermSearch&&) noexcept;
  TermSearch& operator=(TermSearch&&) noexcept;

  std::vector<ByteRange> occurrences(std::string_view term) const;
  // occurrences(term) from fold_text(term), for a caller that has folded the term already.
  std::vector<ByteRange> occurrences_of_folded(std::string_view folded_term) const;
  // occurrences_of_folded of every term of `terms`, sorted by term number, then as it gives
  // them.
  std::vector<TermRange> occurrences(const FoldedTerms& terms) const;

 private:
  struct Folds;
  std::unique_ptr<const Folds> folds_;
};

}  // namespace zephane::text
