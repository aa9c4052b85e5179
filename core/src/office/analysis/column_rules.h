#pragma once

// Spreadsheet columns that are sensitive as a whole: every value under a heading such as
// "Nom", "Téléphone" or "Date de naissance" is personal data.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/detect/category.h"
#include "zephane/office/office_document.h"

namespace zephane::office {

struct ColumnHeader {
  detect::Category category;
  std::string header;  // the header cell's text trimmed of white space, otherwise as written
  friend bool operator==(const ColumnHeader&, const ColumnHeader&) = default;
};

// The sensitive columns of one sheet; never without a column.
struct ColumnRule {
  std::uint64_t sheet = 0;                        // position in OfficePackage::sheets
  std::uint32_t header_row = 0;                   // counted from 1
  std::map<std::uint32_t, ColumnHeader> columns;  // by column number, from 1
};

// The category of a column from the text of its header cell, by the fixed French keyword
// rules, compared after folding (case, accents, apostrophe) with trailing "*", ":" and "."
// removed; none when no rule applies. Pure.
std::optional<detect::Category> classify_column_header(std::string_view header);

// At most one rule per sheet, in sheet order: the header row of a sheet is the first row
// holding a shared or inline string, and its cells whose text gets a category are the
// sensitive columns. Pure.
std::vector<ColumnRule> build_column_rules(std::span<const XmlPart> parts,
                                           std::span<const Paragraph> paragraphs,
                                           std::span<const SheetInfo> sheets);

}  // namespace zephane::office
