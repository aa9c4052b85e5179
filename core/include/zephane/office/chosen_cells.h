#pragma once

// The cells the user picks in a sheet view, read for whole-cell selections, and the
// entity key that a whole cell's text gets.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/detect/category.h"
#include "zephane/document/document_kind.h"
#include "zephane/result.h"

namespace zephane::office {

struct ChosenCell {
  std::string reference;  // as the caller gave it
  std::string text;       // without the white space at its ends
  // Character positions, end exclusive, in the cell's block: for a workbook cell 0 and
  // the length of its text before trimming; for a field of a delimited file the trimmed
  // field's place in its line.
  std::uint64_t char_start = 0;
  std::uint64_t char_end = 0;
  // The text block of the cell's text (a workbook cell may have none), or of the line.
  std::optional<std::uint32_t> block;
};

// The cells that `references` name, in their order, read again from the bytes of a
// document of `kind`; a reference that names no cell with a text is left out, and one
// given twice is read twice. In an Excel workbook, the sheet at position `sheet` (from 0,
// hidden sheets included), each reference compared byte for byte with the cell's own
// (so "b3" and "$B$3" name nothing). In a delimited file, whose one table is read
// whatever `sheet` is, an A1 reference of either case names a field (row k is line k,
// column j the j-th field), and a field blank once trimmed is left out. Errors: the
// reader's message; "Classeur Excel attendu." for another kind; "Onglet introuvable" for
// a sheet past the last or without its worksheet. Pure; any thread.
Result<std::vector<ChosenCell>> read_chosen_cells(std::string_view bytes,
                                                  document::DocumentKind kind, std::uint32_t sheet,
                                                  std::span<const std::string> references);

// The entity key of a whole cell's text: the category's prefix, ":" and the text's match
// key; for a telephone, its digits in the national form (a "0" put back in front of
// exactly nine, "+33 (0)6 …" and "0033 6 …" as "06 …"). Pure.
std::string whole_cell_key(detect::Category category, std::string_view text);

}  // namespace zephane::office
