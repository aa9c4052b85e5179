#pragma once

// Detections of whole cells, fields and sheet names: the values under a sensitive column
// heading of a workbook or a delimited file, and the sheet names that repeat a person's
// name. They run after the engine's passes over the blocks and extend its detections.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zephane/detect/category.h"
#include "zephane/document/analysis.h"
#include "zephane/office/office_document.h"
#include "zephane/office/text_blocks.h"

namespace zephane::office {

// One enabled detection of the whole trimmed text of `block`, with the id "b{index+1}-c{n}";
// none when the text is blank. The key of a telephone is its ASCII digits, a "0" put back
// in front of exactly nine, in the national form as the engine writes it otherwise. Pure.
std::optional<document::Detection> make_block_detection(const document::TextBlock& block,
                                                        detect::Category category,
                                                        std::string reason, std::uint64_t n);

// Every non-blank cell below the header of a sensitive column of a sheet becomes a
// detection of the column's category ("b…-c…"), unless its block already has detections;
// those that were not treated by default become treated, with the column's reason.
void apply_sheet_column_rules(const OfficePackage& package,
                              std::span<const document::TextBlock> blocks,
                              std::vector<document::Detection>& detections);

// A sheet name holding a word of more than two characters of an enabled person
// detection becomes a person detection ("b…-o{k+1}"); detections already found in a
// sheet name take the sheet-name reason.
void detect_sheet_name_persons(std::span<const document::TextBlock> blocks,
                               std::uint64_t paragraph_count, std::span<const SheetInfo> sheets,
                               std::vector<document::Detection>& detections);

// The delimited-file form of the column rules: the first non-blank line is the header,
// and the non-blank fields below a sensitive heading become detections ("b…-k…") unless
// a detection already overlaps them, which then becomes treated with the column's reason.
void apply_csv_column_rules(std::span<const document::TextBlock> blocks, char delimiter,
                            std::vector<document::Detection>& detections);

// The other occurrences of the values of the column detections (reasons beginning
// "Colonne "), in every block but their own and the sheet names, appended as copies with
// the ids "b…-v{k}" and the reason "Même valeur que la cellule …". Existing detections
// are not changed and their spans are never overlapped.
void propagate_column_values(std::span<const document::TextBlock> blocks,
                             std::vector<document::Detection>& detections);

// The words of a text: its folded form cut at every character that is not alphanumeric.
std::vector<std::string> word_tokens(std::string_view text);

}  // namespace zephane::office
