#pragma once

// Putting the real values of a correspondence table back into a text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "zephane/result.h"
#include "zephane/table/table.h"
#include "zephane/text/regex.h"

namespace zephane::table {

// Where restoring wrote a value, in the terms the interface names places with: one of
// `page`, `line`, `cell` (with `sheet` in a workbook) or `part` is set.
struct RestorePlace {
  std::uint32_t page = 0;  // a PDF's page, from 1
  std::uint64_t line = 0;  // a text file's line, from 1
  std::string sheet{};     // the workbook sheet of `cell`
  std::string cell{};      // a cell of a workbook or a delimited file, "C2"
  std::string part{};  // the part of a Word or PowerPoint paragraph, "En-tête", "Diapositive 3"

  friend bool operator==(const RestorePlace&, const RestorePlace&) = default;
};

// A label that stood for several spellings of a value ("Claire Fontaine", "Fontaine").
// Restoring writes the longest of them wherever the label stands, as stored tables
// expect, so the places where another spelling stood read differently from the original.
struct MergedLabel {
  std::string label;                   // the pseudonym as the table writes it
  std::string value;                   // the spelling written back: longest_value
  std::vector<std::string> values;     // every spelling, in table order, once each
  std::vector<RestorePlace> places{};  // where the value was written, once each, in order met

  friend bool operator==(const MergedLabel&, const MergedLabel&) = default;
};

// What a restoring did, for the user.
struct RestoreReport {
  std::uint64_t replaced = 0;        // labels replaced, every occurrence counted
  std::vector<std::string> unknown;  // labels the table lacks, as written, once each, in order met
  // Labels left in place because their value holds a character the output cannot draw
  // (a PDF's fonts lack it), once each, in order met.
  std::vector<std::string> undrawn{};
  // The labels of several spellings that were replaced, in order met.
  std::vector<MergedLabel> merged{};

  friend bool operator==(const RestoreReport&, const RestoreReport&) = default;
};

// Adds the count of `from` to `into`, appends the unknown and undrawn labels of `from`
// that `into` lacks (byte for byte), in the order of `from`, and the merged labels and
// their places that `into` lacks.
void merge_restore_report(RestoreReport& into, RestoreReport from);

// The entry as a merged label without places when its values hold several spellings
// (values that differ once their runs of white space are made single spaces); none
// otherwise. Pure.
std::optional<MergedLabel> merged_label(const Correspondence& entry);

// The merged labels of one restoring as it meets them, each place once however many
// times it is met: a label in every cell of a long sheet costs one lookup a cell.
class MergedPlaces {
 public:
  // Records that the value of `label` was written, at `place` when given.
  void note(const MergedLabel& label, std::optional<RestorePlace> place);

  // Hands what was noted to `report`, as merge_restore_report does.
  void add_to(RestoreReport& report) &&;

  // Records the label with every place it holds.
  void note_all(MergedLabel label);

 private:
  std::vector<MergedLabel> labels_;
  std::vector<std::unordered_set<std::string>> noted_;  // each label's places, as keys
};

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
  // The label when it stands for several spellings; it points into the finder that found
  // the match and lives as long as it.
  const MergedLabel* merged = nullptr;
};

namespace detail {

// What a finder knows of a label: the value it writes, and the label's spellings when
// it has several.
struct KnownLabel {
  std::string value;
  std::optional<MergedLabel> merged;
};

}  // namespace detail

// The labels of a table compiled once, for restoring many texts with them.
class LabelFinder {
 public:
  // Errors: those of restore_text.
  static Result<LabelFinder> build(const std::vector<Correspondence>& entries);

  // The labels of `text` as restore_text recognises them, from left to right, not
  // overlapping. Errors: a text too complex to search. Thread-safe.
  Result<std::vector<LabelMatch>> find(std::string_view text) const;

  // Where a label that begins at a byte offset of the text stands, none when unknown.
  using PlaceOf = std::function<std::optional<RestorePlace>(std::size_t offset)>;

  // As restore_text with the finder's table; the merged labels replaced are recorded at
  // the places `place_of` gives.
  Result<RestoredText> restore(std::string_view text, const PlaceOf& place_of = {}) const;

 private:
  using LabelKey = std::pair<std::string, std::uint32_t>;  // upper-case prefix, number
  std::optional<text::Regex> pattern_;                     // none when no entry can be read
  std::map<LabelKey, detail::KnownLabel> values_;
};

// `text` with every pseudonym label of `entries` replaced by the longest value of its
// entry. A label is recognised in any letter case, with accents on its vowels, with or
// without brackets, and with spaces inside the brackets; between prefix and number a
// bracketed label may have a space, "_", "-" or nothing, a bare one only "_" or "-", so
// that ordinary words such as "la personne 2" stay. Entries whose pseudonym has no
// prefix and number are skipped; unknown labels stay in place. The labels of several
// spellings replaced are named in the report's `merged`, without places. The only error is a
// table with more distinct prefixes than the pattern engine can hold, or a text too
// complex to search. Pure; any thread.
Result<RestoredText> restore_text(std::string_view text,
                                  const std::vector<Correspondence>& entries);

// The value with the most characters (Unicode scalar values), the last one on a tie;
// empty for no values.
std::string_view longest_value(const std::vector<std::string>& values);

}  // namespace zephane::table
