#pragma once

// Many terms searched as whole words in one pass over a text: the cost follows the text
// and the places found, not the number of terms.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zephane::text {

// One place where a term stands: the term's number and its byte range in the text.
struct TermHit {
  std::size_t term = 0;
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const TermHit&, const TermHit&) = default;
};

// Terms (valid UTF-8, compared byte for byte) found where they stand whole: at the start
// of the text or after a character that is no letter or digit, and with no letter or digit
// just after them ("letter or digit" in the Unicode sense). Build once, then search from
// any thread.
class TermSet {
 public:
  TermSet();
  ~TermSet();
  TermSet(TermSet&&) noexcept;
  TermSet& operator=(TermSet&&) noexcept;

  // Adds a term and gives its number: 0 for the first, then 1, 2… An empty term is never
  // found; a term may be added more than once, each number found at its places.
  std::size_t add(std::string_view term);

  std::size_t size() const;
  std::string_view term(std::size_t number) const;

  // Whether an occurrence of the term can begin inside another, just after a character
  // of it that is no letter or digit ("ab ab" in "ab ab ab"): a search that goes on after
  // each occurrence it finds passes over such places, one that gives them all does not.
  bool overlaps_itself(std::size_t number) const;

  // Every place of every term in `text`, overlapping ones included, sorted by start, then
  // by end, then by number.
  std::vector<TermHit> find_all(std::string_view text) const;

 private:
  struct Trie;
  std::unique_ptr<Trie> trie_;
};

}  // namespace zephane::text
