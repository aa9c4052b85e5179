#pragma once

// The treated values of an export, compiled once so that every part of a package can
// replace all of them in one pass over a text.

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zephane/result.h"
#include "zephane/text/regex.h"

namespace zephane::office {

// A text to find and the text put in its place.
struct ReplacementPair {
  std::string find;
  std::string replacement;
  friend bool operator==(const ReplacementPair&, const ReplacementPair&) = default;
};

// A case-insensitive alternation of the texts to find, longest first, and the replacement
// of each text by its full lower-case form.
class ReplacementPattern {
 public:
  // Replacements by the full lower case of the trimmed text to find.
  const std::unordered_map<std::string, std::string>& replacement_map() const { return map_; }

  // Whether there is anything to find (no alternative means no expression).
  bool has_regex() const { return !chunks_.empty(); }

  // The matches in `text` from left to right, not overlapping, the search going on after
  // the end of each: at one position the longest text (the first alternative) wins.
  // Fails only when the search hits the engine's limits. Thread-safe.
  Result<std::vector<text::Span>> matches(std::string_view text) const;

 private:
  friend Result<ReplacementPattern> build_replacement_pattern(
      std::span<const ReplacementPair> pairs);

  std::unordered_map<std::string, std::string> map_;
  // The alternation, cut into consecutive pieces small enough for the engine.
  std::vector<text::Regex> chunks_;
  std::size_t longest_match_ = 0;  // bytes
};

// Keeps the pairs whose trimmed text has at least 2 characters, orders them by the length
// of their untrimmed text (longest first, stable), and gives each full lower-case trimmed
// text to its first pair. Fails only when one text alone is too long for the expression
// engine. Building from an empty list compiles nothing. Pure.
Result<ReplacementPattern> build_replacement_pattern(std::span<const ReplacementPair> pairs);

// Stable order by the character count of `find`, largest first.
void sort_longest_first(std::vector<ReplacementPair>& pairs);

}  // namespace zephane::office
