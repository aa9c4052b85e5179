#pragma once

// The workbook's view of an Excel package read into an OfficePackage: cells of a
// worksheet part, cell formats, the paragraphs that hold cell texts, and a cell's text as
// a French user sees it (decimal comma, day/month/year dates, VRAI and FAUX).
//
// All functions are pure: they read the model passed to them and hold nothing between
// calls. They never fail: what is missing or malformed gives an empty or absent result.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zephane/office/office_document.h"

namespace zephane::office {

// A cell position, both counted from 1 (column A is 1).
struct CellPosition {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// An A1 reference: "B7" is (7, 2), "AA10" (10, 27), lower case counting as upper case;
// "$A$1", "A0", "12" and "AB" are none.
std::optional<CellPosition> parse_cell_ref(std::string_view reference);

// One `c` element of a worksheet part.
struct CellRecord {
  std::string reference;  // the `r` attribute as written
  std::uint32_t row = 0;  // never 0
  std::uint32_t column = 0;
  std::string cell_type;    // the `t` attribute as written ("s", "str", "inlineStr", "b", …)
  std::uint64_t style = 0;  // the `s` attribute: position among the cell formats
  std::string value;        // the unescaped text of the `v` element
  std::optional<std::uint64_t> value_event;  // first text event of the `v` element
  std::uint64_t cell_event = 0;              // the cell's own start or empty-element tag
  bool has_formula = false;
};

// The cells of a worksheet part in document order; cells whose reference does not parse
// are left out. Event indexes are positions in `events`.
std::vector<CellRecord> sheet_cells(std::span<const XmlEvent> events);

// One value per cell format of the workbook (its `cellXfs` list): 1 for a date or time
// format, 0 otherwise. Empty without "xl/styles.xml".
using StyleKinds = std::vector<std::uint8_t>;
StyleKinds read_cell_styles(std::span<const ZipEntry> entries);

// The value of a number cell as displayed: a date or time for a date style
// ("15/03/2023 12:00", "18:00"), a whole number in decimal, any other number with up to
// 10 decimals and a decimal comma ("12,5"), or the trimmed value when it is no number.
std::string format_cell_number(const CellRecord& cell, const StyleKinds& style_kinds);

// Where the texts of string cells are among the paragraphs. A paragraph's position is
// also the index of its text block.
struct CellTextIndex {
  std::unordered_map<std::uint64_t, std::uint64_t> by_shared_index;
  std::map<std::pair<std::uint64_t, std::string>, std::uint64_t> by_cell;  // (part, reference)
};
CellTextIndex read_shared_strings(std::span<const XmlPart> parts,
                                  std::span<const Paragraph> paragraphs);

// The text of a shared-string or inline-string cell of the part `part`, and the
// position of the paragraph it comes from.
struct CellText {
  std::string text;
  std::uint64_t paragraph = 0;
};
std::optional<CellText> cell_text(const CellRecord& cell, std::uint64_t part,
                                  const CellTextIndex& index,
                                  std::span<const Paragraph> paragraphs);

// The paragraph that holds the text of a cell of the part `part`: its shared string or
// inline string, else the paragraph added for its reference (a formula's text result, a
// number of a sensitive column). None for a cell whose text no paragraph holds.
std::optional<std::uint64_t> cell_paragraph(const CellRecord& cell, std::uint64_t part,
                                            const CellTextIndex& index,
                                            std::span<const Paragraph> paragraphs);

struct SheetCellText {
  std::string text;
  std::optional<std::uint64_t> block;
};

// The displayed text of one cell of the worksheet part `part`: the text of the paragraph
// that holds it (with that block), or else the text computed from the cell by its type
// ("VRAI"/"FAUX", a formatted number, …), which may be blank. None for a string cell
// without a paragraph.
std::optional<SheetCellText> displayed_cell_text(const CellRecord& cell, std::uint64_t part,
                                                 const CellTextIndex& index,
                                                 std::span<const Paragraph> paragraphs,
                                                 const StyleKinds& style_kinds);

// displayed_cell_text, except that a blank text that no paragraph holds is none.
std::optional<SheetCellText> shown_cell_text(const CellRecord& cell, std::uint64_t part,
                                             const CellTextIndex& index,
                                             std::span<const Paragraph> paragraphs,
                                             const StyleKinds& style_kinds);

// The displayed text of the cell `reference` (compared byte for byte) of the worksheet
// part `part`, with the block that holds it when it has one. None when the part does not
// exist, the cell is not there, or its text is blank.
std::optional<SheetCellText> sheet_cell_text(std::span<const ZipEntry> entries,
                                             std::span<const XmlPart> parts,
                                             std::span<const Paragraph> paragraphs,
                                             std::uint64_t part, std::string_view reference);

}  // namespace zephane::office
