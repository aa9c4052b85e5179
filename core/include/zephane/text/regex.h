#pragma once

// Regular expressions over UTF-8 texts (PCRE2 with Unicode classes and JIT).
//
// `\d`, `\s`, `\w` and `\b` are Unicode-aware; `(?i)` folds case with Unicode simple case
// folding; `^` and `$` match only at the very ends of the subject ("$" never before a final
// line feed). A pattern searched on a slice (a std::string_view of part of a text) treats
// the slice as its own subject: anchors and boundaries apply at its edges, and offsets are
// relative to it.
//
// A compiled Regex is immutable and may be searched from many threads at once; scratch
// memory is kept per thread. Searches run under the engine's limits and a time budget per
// call: an input that would make the engine run away gives `regex_limit_message` instead.
// A subject that is not valid UTF-8 (from the start position on) gives an error value.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/result.h"

namespace zephane::text {

struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

struct RegexMatch {
  Span whole;
  std::vector<std::optional<Span>> groups;  // groups[0] is capture group 1

  // Capture group `n` (1-based) as a slice of `subject`, or none when it did not take part.
  std::optional<std::string_view> group(std::string_view subject, std::size_t n) const;
  std::string_view text(std::string_view subject) const;
};

class Regex {
 public:
  // Compiles `pattern`; a fault gives a French message naming the position.
  static Result<Regex> compile(std::string_view pattern);

  // For the program's own fixed patterns: a compile failure is a programming error
  // and aborts with the pattern and the fault on standard error.
  static Regex compile_fixed(std::string_view pattern);

  std::size_t capture_count() const;

  // The first match starting at byte `from` (a character boundary) or later, or none.
  // Each call checks the subject's encoding from `from` to its end: go through a whole
  // text with find_all.
  Result<std::optional<RegexMatch>> find(std::string_view subject, std::size_t from = 0) const;

  // Every match in order, the search going on after each match (after an empty match,
  // one character further).
  Result<std::vector<RegexMatch>> find_all(std::string_view subject) const;

  // Whether the pattern matches anywhere in the subject.
  Result<bool> search(std::string_view subject) const;

  // The pieces of `subject` between matches (as a split by the pattern).
  Result<std::vector<std::string_view>> split(std::string_view subject) const;

 private:
  struct Code;
  explicit Regex(std::shared_ptr<const Code> code);
  std::shared_ptr<const Code> code_;
};

// `literal` with every pattern-special character escaped, so it matches itself.
std::string escape_regex(std::string_view literal);

// The message given when a search hits the engine's limits.
inline constexpr std::string_view regex_limit_message =
    "Recherche interrompue : le texte est trop complexe pour être analysé.";

}  // namespace zephane::text
