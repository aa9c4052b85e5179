#pragma once

// The treatments of an export sorted into the edits of an Office or text document.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "office/writing/paragraph_runs.h"
#include "office/writing/replacement_pattern.h"
#include "zephane/document/redaction.h"
#include "zephane/office/text_blocks.h"

namespace zephane::office::detail {

// A whole spreadsheet cell to replace: its reference ("0!B3") and the text put there.
struct CellReplacement {
  std::string cell;
  std::string text;
};

struct OfficeEdits {
  // Ranges of each block, in the order of the treatments.
  std::unordered_map<std::uint32_t, std::vector<RangeReplacement>> block_replacements;
  // A pair per treated block value, in treatment order; the cells' values come later.
  std::vector<ReplacementPair> pairs;
  std::vector<CellReplacement> cells;
  std::uint64_t zones = 0;  // treatments applied
};

// The mask written in place of every masked value.
inline constexpr std::string_view mask_text = "██████";

// Sorts the treatments: a generalised value replaces its cell or its block range and
// wins over the other treatments of the ranges it overlaps; a cell reference always wins
// over a block range; the text is the label when pseudonymising and the treatment has
// one, the mask otherwise.
OfficeEdits sort_treatments(std::span<const document::Redaction> treatments,
                            std::span<const document::TextBlock> blocks, document::ExportMode mode);

}  // namespace zephane::office::detail
