/*
 * Spreads the replacements of a paragraph over the text events of its runs. The runs are first
 * flattened into a table with one entry per character, so that a range offset is an index into it;
 * a single pass over the table and the sorted ranges then appends either a character or a
 * replacement to the right event.
 */
#include "office/writing/paragraph_runs.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

// One character of the paragraph's text and the text event of its run; none for the
// characters of break and tab runs.
struct PlacedChar {
  std::string_view bytes;
  std::optional<std::uint64_t> event;
};

std::vector<PlacedChar> character_table(std::span<const Run> runs) {
  std::vector<PlacedChar> chars;
  for (const Run& run : runs) {
    const std::string_view text = run.text;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t next = text::next_boundary(text, i);
      // The bytes are views into the run's text, so the runs must outlive the table.
      chars.push_back(PlacedChar{.bytes = text.substr(i, next - i), .event = run.event});
      i = next;
    }
  }
  return chars;
}

}  // namespace

std::vector<RangeReplacement> sorted_by_start(std::span<const RangeReplacement> replacements) {
  std::vector<RangeReplacement> sorted(replacements.begin(), replacements.end());
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const RangeReplacement& a, const RangeReplacement& b) { return a.start < b.start; });
  return sorted;
}

void rewrite_paragraph_runs(std::span<const Run> runs,
                            std::span<const RangeReplacement> replacements, NewTexts& new_texts) {
  const std::vector<PlacedChar> chars = character_table(runs);
  std::optional<std::uint64_t> current;
  for (const Run& run : runs) {
    if (!run.event) continue;
    // Every event gets an entry, so a run whose characters are all covered ends up empty instead
    // of keeping its old text.
    new_texts[*run.event].clear();
    if (!current) current = run.event;
  }
  const std::vector<RangeReplacement> sorted = sorted_by_start(replacements);
  const std::uint64_t count = chars.size();
  std::uint64_t c = 0;
  std::size_t i = 0;
  while (c < count) {
    while (i < sorted.size() && sorted[i].end <= c) ++i;
    if (i < sorted.size() && sorted[i].start <= c) {
      const RangeReplacement& replacement = sorted[i];
      const std::uint64_t span_end = std::min(replacement.end, count);
      std::optional<std::uint64_t> target;
      for (std::uint64_t k = c; k < span_end && !target; ++k) target = chars[k].event;
      // The rest of the range has only break or tab characters, so the text joins the run written
      // last, or at first the first run with an event.
      if (!target) target = current;
      if (target) {
        new_texts[*target] += replacement.text;
        current = target;
      }
      // With "abcdef" and the ranges 1 to 4 by "X" and 3 to 5 by "Y", `c` goes from 1 to 4, then
      // to 5, giving "aXYf".
      c = std::max(c + 1, std::min(std::max(replacement.start + 1, replacement.end), count));
      ++i;
      continue;
    }
    if (chars[c].event) {
      new_texts[*chars[c].event] += chars[c].bytes;
      current = chars[c].event;
    }
    ++c;
  }
}

}  // namespace zephane::office
