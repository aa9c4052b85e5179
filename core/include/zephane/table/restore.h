#pragma once

// Putting the real values of a correspondence table back into a text.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zephane/result.h"
#include "zephane/table/table.h"
#include "zephane/text/regex.h"

namespace zephane::table {

// What a restoring did, for the user.
struct RestoreReport {
  std::uint64_t replaced = 0;        // labels replaced, every occurrence counted
  std::vector<std::string> unknown;  // labels the table lacks, as written, once each, in order met
  // Labels left in place because their value holds a character the output cannot draw
  // (a PDF's fonts lack it), once each, in order met.
  std::vector<std::string> undrawn{};

  friend bool operator==(const RestoreReport&, const RestoreReport&) = default;
};

// Adds the count of `from` to `into`, and appends the unknown and undrawn labels of
// `from` that `into` lacks (byte for byte), in the order of `from`.
void merge_restore_report(RestoreReport& into, RestoreReport from);

struct RestoredText {
  std::string text;
  RestoreReport report;
};

// A restored file's bytes and what the restoring did.
struct RestoredFile {
  std::string bytes;
  RestoreReport report;
};

// One label found in a text: its bytes [start, end) and the value that stands for it,
// none when the table lacks it.
struct LabelMatch {
  std::size_t start = 0;
  std::size_t end = 0;
  std::optional<std::string> value;
};

// The labels of a table compiled once, for restoring many texts with them.
class LabelFinder {
 public:
  // Errors: those of restore_text.
  static Result<LabelFinder> build(const std::vector<Correspondence>& entries);

  // The labels of `text` as restore_text recognises them, from left to right, not
  // overlapping. Errors: a text too complex to search. Thread-safe.
  Result<std::vector<LabelMatch>> find(std::string_view text) const;

  // As restore_text with the finder's table.
  Result<RestoredText> restore(std::string_view text) const;

 private:
  using LabelKey = std::pair<std::string, std::uint32_t>;  // upper-case prefix, number
  std::optional<text::Regex> pattern_;                     // none when no entry can be read
  std::map<LabelKey, std::string> values_;
};

// `text` with every pseudonym label of `entries` replaced by the longest value of its
// entry. A label is recognised in any letter case, with accents on its vowels, with or
// without brackets, and with spaces inside the brackets; between prefix and number a
// bracketed label may have a space, "_", "-" or nothing, a bare one only "_" or "-", so
// that ordinary words such as "la personne 2" stay. Entries whose pseudonym has no
// prefix and number are skipped; unknown labels stay in place. The only error is a
// table with more distinct prefixes than the pattern engine can hold, or a text too
// complex to search. Pure; any thread.
Result<RestoredText> restore_text(std::string_view text,
                                  const std::vector<Correspondence>& entries);

// The value with the most characters (Unicode scalar values), the last one on a tie;
// empty for no values.
std::string_view longest_value(const std::vector<std::string>& values);

}  // namespace zephane::table
