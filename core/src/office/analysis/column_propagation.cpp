/*
 * Searches the other blocks for values found under sensitive headings. It picks its values by the
 * wording of their reason, so it has to run after the column rules have written theirs. An index
 * from folded word to blocks narrows each search to a few candidates, and a table of occupied
 * spans, updated as copies are made, keeps results from overlapping. The copies join the caller's
 * list only at the end.
 */
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "detect/words.h"
#include "office/analysis/block_detections.h"
#include "office/analysis/column_detections.h"
#include "office/writing/word_runs.h"
#include "zephane/office/analysis.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using detect::Category;

// Must match the start of the reasons written by the column rules. The copies' own reasons begin
// differently, so a copy is not taken as a value in a later run.
constexpr std::string_view column_reason_prefix = "Colonne ";

struct Span {
  std::uint64_t start;
  std::uint64_t end;
};

// The column detections worth looking for elsewhere, the first of each folded text.
std::vector<document::Detection> column_detection_values(
    const std::vector<document::Detection>& detections) {
  std::vector<document::Detection> values;
  std::unordered_set<std::string> seen;
  for (const document::Detection& detection : detections) {
    if (!detection.reason.starts_with(column_reason_prefix)) continue;
    // Very short values such as "12" or "Li" would match all over the document.
    if (detect::count_chars_if(detection.text, text::is_alphanumeric) <= 2) continue;
    if (detection.category == Category::date) continue;
    if (!seen.insert(text::fold_text(detection.text)).second) continue;
    values.push_back(clone_detection(detection));
  }
  return values;
}

using WordIndex = std::unordered_map<std::string, std::vector<std::size_t>>;

WordIndex index_words(std::span<const document::TextBlock> blocks) {
  WordIndex index;
  for (std::size_t p = 0; p < blocks.size(); ++p) {
    if (blocks[p].label == sheet_names_label) continue;
    std::vector<std::string> words = word_tokens(blocks[p].text);
    // Each block is listed once per word; repeats would have it scanned twice and make the word
    // look more common than it is.
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    for (std::string& word : words) index[std::move(word)].push_back(p);
  }
  return index;
}

// The blocks holding the value's rarest indexed word, the earliest such word on a tie.
const std::vector<std::size_t>* candidate_blocks(const WordIndex& index, std::string_view value) {
  // If "jean" is in 40 blocks and "durand" in 3, only those 3 are searched for "Jean Durand". The
  // result points into the index, and is null when no word of the value is indexed.
  const std::vector<std::size_t>* best = nullptr;
  for (const std::string& word : word_tokens(value)) {
    const auto found = index.find(word);
    if (found == index.end()) continue;
    if (!best || found->second.size() < best->size()) best = &found->second;
  }
  return best;
}

// A one-word person name is taken only where it is written with a capital.
bool starts_with_capital(std::string_view occurrence) {
  if (occurrence.empty()) return false;
  const char32_t c = text::decode_at(occurrence, 0).code_point;
  return (c >= U'A' && c <= U'Z') || (c >= U'\u00C0' && text::is_upper(c));
}

// Ends are exclusive: [3, 9) and [9, 12) do not overlap.
bool overlaps_any(const std::vector<Span>& spans, std::uint64_t start, std::uint64_t end) {
  return std::any_of(spans.begin(), spans.end(),
                     [&](const Span& s) { return start < s.end && s.start < end; });
}

}  // namespace

std::vector<std::string> word_tokens(std::string_view text) {
  return detail::word_runs(text::fold_text(text), text::is_alphanumeric);
}

void propagate_column_values(std::span<const document::TextBlock> blocks,
                             std::vector<document::Detection>& detections) {
  const std::vector<document::Detection> values = column_detection_values(detections);
  if (values.empty()) return;
  const WordIndex index = index_words(blocks);
  std::unordered_map<std::uint32_t, std::vector<Span>> occupied;
  for (const document::Detection& detection : detections) {
    if (detection.block)
      occupied[*detection.block].push_back({detection.char_start, detection.char_end});
  }

  std::uint64_t k = 0;
  std::vector<document::Detection> added;
  for (const document::Detection& value : values) {
    const std::vector<std::size_t>* candidates = candidate_blocks(index, value.text);
    if (!candidates) continue;
    const bool one_word_person =
        value.category == Category::personne && value.text.find(' ') == std::string::npos;
    // "Durand" with the reason "Colonne « Nom »" gives "Même valeur que la cellule Durand (« Nom
    // »)".
    const std::string reason = "Même valeur que la cellule " + value.text + " (" +
                               value.reason.substr(column_reason_prefix.size()) + ")";
    for (const std::size_t p : *candidates) {
      const document::TextBlock& block = blocks[p];
      if (value.block == block.index) continue;
      std::vector<Span>& spans = occupied[block.index];
      for (const text::ByteRange& occurrence :
           text::find_term_occurrences(block.text, value.text)) {
        const std::string_view found(block.text.data() + occurrence.start,
                                     occurrence.end - occurrence.start);
        // Tested on the text as the block writes it, so the name "Rose" does not take the common
        // noun "rose".
        if (one_word_person && !starts_with_capital(found)) continue;
        // Occurrences come in bytes, spans in characters: in "Né Durand" the name starts at byte 4
        // but at character 3.
        const std::uint64_t cs =
            text::count_chars(std::string_view(block.text.data(), occurrence.start));
        const std::uint64_t ce = cs + text::count_chars(found);
        if (overlaps_any(spans, cs, ce)) continue;
        // Recorded at once, so a later value cannot claim the same characters; the earlier value
        // in the list wins.
        spans.push_back({cs, ce});
        ++k;
        document::Detection copy = clone_detection(value);
        copy.id = detail::block_detection_id(block.index, "v", k);
        copy.text = std::string(found);
        copy.reason = reason;
        copy.char_start = cs;
        copy.char_end = ce;
        copy.block = block.index;
        added.push_back(std::move(copy));
      }
    }
  }
  detections.insert(detections.end(), std::make_move_iterator(added.begin()),
                    std::make_move_iterator(added.end()));
}

}  // namespace zephane::office
