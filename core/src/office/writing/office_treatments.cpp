/*
 * Sorts redactions into cell replacements, block ranges and find-and-replace pairs. It makes two
 * passes, because a generalised value must win over an overlapping treatment even when it comes
 * later in the list. The first pass gathers the generalised block ranges; the second feeds a
 * TreatmentSorter, whose result is moved out at the end.
 */
#include "office/writing/office_treatments.h"

#include "zephane/text/unicode.h"

namespace zephane::office::detail {
namespace {

using document::Redaction;

struct GeneralisedRange {
  std::uint32_t block = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// The characters `start` .. `end` of `text`, cut at its end.
std::string characters(std::string_view text, std::uint64_t start, std::uint64_t end) {
  // Steps over whole characters to turn positions into byte offsets: in "Zoé Roy", 2 to 3 becomes
  // bytes 2 to 4, which is "é". A start past the end gives an empty string.
  std::size_t offset = 0;
  std::uint64_t index = 0;
  for (; index < start && offset < text.size(); ++index) offset = text::next_boundary(text, offset);
  std::size_t stop = offset;
  for (; index < end && stop < text.size(); ++index) stop = text::next_boundary(text, stop);
  return std::string(text.substr(offset, stop - offset));
}

// The treatment must have a block, as it is dereferenced here. Ends are exclusive: 3 to 6 overlaps
// 5 to 9 but not 6 to 9.
bool overlaps_generalised(const Redaction& treatment, std::span<const GeneralisedRange> ranges) {
  for (const GeneralisedRange& range : ranges) {
    if (range.block == *treatment.block && range.start < treatment.char_end &&
        treatment.char_start < range.end) {
      return true;
    }
  }
  return false;
}

class TreatmentSorter {
 public:
  TreatmentSorter(std::span<const document::TextBlock> blocks, document::ExportMode mode)
      : blocks_(blocks), mode_(mode) {}

  void add_cell(const std::string& cell, std::string text) {
    edits_.cells.push_back(CellReplacement{.cell = cell, .text = std::move(text)});
    ++edits_.zones;
  }

  void add_block(const Redaction& treatment, std::string text) {
    const std::uint32_t block = *treatment.block;
    // A block number beyond the text blocks has no text to look up, so it adds no pair, though its
    // range is still recorded.
    if (block < blocks_.size()) {
      edits_.pairs.push_back(ReplacementPair{
          .find = characters(blocks_[block].text, treatment.char_start, treatment.char_end),
          .replacement = text});
    }
    edits_.block_replacements[block].push_back(RangeReplacement{
        .start = treatment.char_start, .end = treatment.char_end, .text = std::move(text)});
    ++edits_.zones;
  }

  std::string text_of(const Redaction& treatment) const {
    // A treatment without a label falls back to the mask even when pseudonymising.
    if (mode_ == document::ExportMode::pseudonymiser && treatment.label) return *treatment.label;
    return std::string(mask_text);
  }

  OfficeEdits take() { return std::move(edits_); }

 private:
  std::span<const document::TextBlock> blocks_;
  document::ExportMode mode_;
  OfficeEdits edits_;
};

}  // namespace

OfficeEdits sort_treatments(std::span<const Redaction> treatments,
                            std::span<const document::TextBlock> blocks,
                            document::ExportMode mode) {
  std::vector<GeneralisedRange> generalised;
  for (const Redaction& treatment : treatments) {
    if (treatment.general && !treatment.cell && treatment.block) {
      generalised.push_back({*treatment.block, treatment.char_start, treatment.char_end});
    }
  }
  TreatmentSorter sorter(blocks, mode);
  for (const Redaction& treatment : treatments) {
    if (treatment.general) {
      if (treatment.cell) {
        sorter.add_cell(*treatment.cell, *treatment.general);
      } else if (treatment.block) {
        sorter.add_block(treatment, *treatment.general);
      }
    } else if (!treatment.block) {
      if (treatment.cell) sorter.add_cell(*treatment.cell, sorter.text_of(treatment));
    } else if (!overlaps_generalised(treatment, generalised)) {
      if (treatment.cell) {
        sorter.add_cell(*treatment.cell, sorter.text_of(treatment));
      } else {
        sorter.add_block(treatment, sorter.text_of(treatment));
      }
    }
  }
  return sorter.take();
}

}  // namespace zephane::office::detail
