/*
 * Marks values by where they stand in a table, not by what they look like. Two functions classify
 * headings and walk the cells or fields below them; a third compares sheet names with the enabled
 * person detections already in the list, so detections added by an earlier call count too. Each
 * wraps the caller's list in a BlockDetections, so what it appends lands in that list and can be
 * found by block at once. Where a detection already covers the text, it is switched on or given a
 * new reason rather than doubled.
 */
#include "office/analysis/column_detections.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "detect/words.h"
#include "office/analysis/block_detections.h"
#include "office/analysis/column_rules.h"
#include "office/reading/csv.h"
#include "office/reading/workbook.h"
#include "office/writing/word_runs.h"
#include "zephane/office/chosen_cells.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using detail::BlockDetections;
using detect::Category;

std::string quoted(std::string_view text) { return "« " + std::string(text) + " »"; }

// The hyphen belongs to a word, so "Jean-Pierre" stays whole here as it does in person_words,
// which cuts at white space only.
bool is_sheet_name_word_char(char32_t c) { return text::is_alphanumeric(c) || c == U'-'; }

// The folded words of a sheet name: cut at every character neither alphanumeric nor "-".
std::vector<std::string> sheet_name_words(std::string_view name) {
  std::vector<std::string> words = detail::word_runs(name, is_sheet_name_word_char);
  for (std::string& word : words) word = text::fold_text(word);
  return words;
}

// Folded pieces, of more than two characters, of the enabled person detections.
std::unordered_set<std::string> person_words(const std::vector<document::Detection>& detections) {
  std::unordered_set<std::string> words;
  for (const document::Detection& detection : detections) {
    if (detection.category != Category::personne || !detection.enabled) continue;
    for (const detect::Word& piece : detect::split_at_white_space(detection.text)) {
      std::string folded = text::fold_text(piece.text);
      // "Jean de Brie" yields "jean" and "brie"; without the length limit, "de" would match
      // unrelated sheet names.
      if (text::count_chars(folded) > 2) words.insert(std::move(folded));
    }
  }
  return words;
}

struct CsvColumn {
  Category category;
  std::string header;
};

}  // namespace

std::optional<document::Detection> make_block_detection(const document::TextBlock& block,
                                                        Category category, std::string reason,
                                                        std::uint64_t n) {
  const std::string_view trimmed = text::trim_white_space(block.text);
  if (trimmed.empty()) return std::nullopt;
  // The trimmed view still points into block.text, so the pointer distance is the number of
  // leading bytes. Positions count characters instead: "  Élodie " gives start 2 and end 8,
  // although "É" takes two bytes in UTF-8.
  const std::string_view before(block.text.data(),
                                static_cast<std::size_t>(trimmed.data() - block.text.data()));
  const std::uint64_t start = text::count_chars(before);
  document::Detection detection;
  detection.id = detail::block_detection_id(block.index, "c", n);
  detection.page = 0;
  detection.char_start = start;
  detection.char_end = start + text::count_chars(trimmed);
  detection.text = std::string(trimmed);
  detection.category = category;
  detection.category_label = detect::category_label(category);
  detection.reason = std::move(reason);
  detection.key = whole_cell_key(category, trimmed);
  detection.enabled = true;
  detection.block = block.index;
  return detection;
}

void apply_sheet_column_rules(const OfficePackage& package,
                              std::span<const document::TextBlock> blocks,
                              std::vector<document::Detection>& detections) {
  const CellTextIndex index = read_shared_strings(package.parts, package.paragraphs);
  BlockDetections by_block(detections);
  // Starts with the blocks detected before this call and grows with each block a rule reaches. It
  // is filled before the main loop because that loop appends to the very list read here.
  std::unordered_set<std::uint64_t> handled;
  for (const document::Detection& detection : detections) {
    if (detection.block) handled.insert(*detection.block);
  }
  // Runs on across sheets, so no number is used twice in one call; a blank cell can still use one
  // up and leave a gap.
  std::uint64_t counter = 0;
  for (const ColumnRule& rule :
       build_column_rules(package.parts, package.paragraphs, package.sheets)) {
    const SheetInfo& sheet = package.sheets[rule.sheet];
    if (!sheet.part || *sheet.part >= package.parts.size()) continue;
    for (const CellRecord& cell : sheet_cells(package.parts[*sheet.part].events)) {
      if (cell.row <= rule.header_row) continue;
      const auto column = rule.columns.find(cell.column);
      if (column == rule.columns.end()) continue;
      const auto paragraph = cell_paragraph(cell, *sheet.part, index, package.paragraphs);
      // A paragraph's position is also its block's position: the sheet names come only after the
      // paragraphs.
      if (!paragraph || *paragraph >= blocks.size()) continue;
      const document::TextBlock& block = blocks[*paragraph];
      std::string reason =
          "Colonne " + quoted(column->second.header) + " de l'onglet " + quoted(sheet.name);
      // The insertion fails when the block had detections before or an earlier cell reached it.
      // Cells can share one string, hence one block: the first cell sets category and reason, and
      // a later one under another heading finds the detection enabled and changes nothing.
      if (!handled.insert(block.index).second) {
        detail::enable_with_reason(by_block, by_block.in(block.index), reason);
        continue;
      }
      ++counter;
      if (auto detection =
              make_block_detection(block, column->second.category, std::move(reason), counter)) {
        by_block.append(std::move(*detection));
      }
    }
  }
}

void detect_sheet_name_persons(std::span<const document::TextBlock> blocks,
                               std::uint64_t paragraph_count, std::span<const SheetInfo> sheets,
                               std::vector<document::Detection>& detections) {
  // Collected before the loop, so a sheet name detected here does not feed the matching of the
  // next ones.
  const std::unordered_set<std::string> words = person_words(detections);
  BlockDetections by_block(detections);
  for (std::uint64_t k = 0; k < sheets.size(); ++k) {
    if (paragraph_count + k >= blocks.size()) break;
    const document::TextBlock& block = blocks[paragraph_count + k];
    const std::string reason =
        "Nom de l'onglet : s'il est retenu, l'onglet est renommé à l'export (« Onglet " +
        std::to_string(k + 1) + " » en masquage, avec son pseudonyme en pseudonymisation)";
    if (by_block.has(block.index)) {
      for (const std::size_t position : by_block.in(block.index)) {
        // Only the reason changes: a detection that is off stays off.
        by_block.at(position).reason = reason;
      }
      continue;
    }
    const std::vector<std::string> name_words = sheet_name_words(block.text);
    const bool matched = std::any_of(name_words.begin(), name_words.end(),
                                     [&words](const std::string& w) { return words.contains(w); });
    if (!matched) continue;
    if (auto detection = make_block_detection(block, Category::personne, reason, k + 1)) {
      detection->id = detail::block_detection_id(block.index, "o", k + 1);
      by_block.append(std::move(*detection));
    }
  }
}

void apply_csv_column_rules(std::span<const document::TextBlock> blocks, char delimiter,
                            std::vector<document::Detection>& detections) {
  const auto header_line = std::find_if(
      blocks.begin(), blocks.end(),
      [](const document::TextBlock& block) { return !text::trim_white_space(block.text).empty(); });
  if (header_line == blocks.end()) return;
  // Without the unsigned step, a delimiter byte above 127 would be sign-extended into a wrong code
  // point where char is signed.
  const char32_t separator = static_cast<unsigned char>(delimiter);
  std::map<std::size_t, CsvColumn> columns;
  const std::u32string header_chars = text::decode_chars(header_line->text);
  const std::vector<CharRange> header_fields = split_csv_fields(header_chars, separator);
  for (std::size_t i = 0; i < header_fields.size(); ++i) {
    const std::string field = collect_chars(header_chars, header_fields[i]).value_or("");
    if (const auto category = classify_column_header(field)) {
      columns.emplace(i, CsvColumn{*category, std::string(text::trim_white_space(field))});
    }
  }
  if (columns.empty()) return;

  BlockDetections by_block(detections);
  std::uint64_t counter = 0;
  for (auto line = std::next(header_line); line != blocks.end(); ++line) {
    const std::u32string chars = text::decode_chars(line->text);
    const std::vector<CharRange> fields = split_csv_fields(chars, separator);
    for (const auto& [i, column] : columns) {
      // The map is ordered by field position, so once a short line runs out of fields, the
      // remaining columns lie past its end too.
      if (i >= fields.size()) break;
      const std::string field = collect_chars(chars, fields[i]).value_or("");
      const std::string_view value = text::trim_white_space(field);
      if (value.empty()) continue;
      // Both ends count characters of the line: a field starting at 3 that reads "  Durand " gives
      // fs 5 and fe 11.
      const std::uint64_t fs =
          fields[i].start +
          text::count_chars(std::string_view(
              field.data(), static_cast<std::size_t>(value.data() - field.data())));
      const std::uint64_t fe = fs + text::count_chars(value);
      const std::string reason = "Colonne " + quoted(column.header);
      // A line block holds many fields, so only detections crossing this field's span matter; one
      // in a neighbouring field does not prevent a new detection here.
      std::vector<std::size_t> overlapping;
      for (const std::size_t position : by_block.in(line->index)) {
        const document::Detection& d = by_block.at(position);
        if (d.char_start < fe && fs < d.char_end) overlapping.push_back(position);
      }
      if (!overlapping.empty()) {
        detail::enable_with_reason(by_block, overlapping, reason);
        continue;
      }
      ++counter;
      // The builder sees the value alone and counts from 0, so the id and both positions are
      // replaced below with those for the whole line.
      const document::TextBlock value_block{line->index, line->label, std::string(value)};
      if (auto detection = make_block_detection(value_block, column.category, reason, counter)) {
        detection->id = detail::block_detection_id(line->index, "k", counter);
        detection->char_start = fs;
        detection->char_end = fe;
        by_block.append(std::move(*detection));
      }
    }
  }
}

}  // namespace zephane::office
