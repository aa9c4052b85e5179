#pragma once

// Carrying character-range replacements of a paragraph's text into the text events of its
// runs, so that every run keeps its formatting.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "office/writing/xml_part_rewrite.h"
#include "zephane/office/office_document.h"

namespace zephane::office {

// The replacement of the characters `start` (included) to `end` (excluded) of a block's
// text, counted in Unicode scalar values, by `text`.
struct RangeReplacement {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::string text;
  friend bool operator==(const RangeReplacement&, const RangeReplacement&) = default;
};

// Gives every text event of the paragraph's runs its new text in `new_texts`: its own
// characters that no applied range covers, with each applied replacement inserted, whole,
// into the run where its range begins (the run of the first character of the range that
// has an event, or the run written just before). Ranges are taken by start, stable; one
// that starts inside a range already applied is applied after it, one that lies inside it
// or is empty is dropped, and one past the text's end is cut there. Pure apart from
// `new_texts`.
void rewrite_paragraph_runs(std::span<const Run> runs,
                            std::span<const RangeReplacement> replacements, NewTexts& new_texts);

// Stable order by `start`, ascending.
std::vector<RangeReplacement> sorted_by_start(std::span<const RangeReplacement> replacements);

}  // namespace zephane::office
