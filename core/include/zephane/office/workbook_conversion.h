#pragma once

// Conversion of legacy Excel (.xls) and OpenDocument (.ods) workbooks into a new, minimal
// .xlsx package, so that the rest of the program only ever reads Office Open XML.
//
// The new package keeps the sheets (names, order, hidden state) and the cell values with
// their types; nothing else (no formulas, formatting, widths, comments or properties).
//
// All functions are pure and may be called from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/result.h"

namespace zephane::office {

// A workbook converted to .xlsx: the new package's bytes, and a French warning for each
// sheet some of whose cells could not be read (the records that hold them named).
struct ConvertedWorkbook {
  std::string package;
  std::vector<std::string> warnings;
};

// The new .xlsx package holding the workbook given as `workbook_bytes` (the whole .xls or
// .ods file; the format is recognised from the content). Fails with one French message:
// an unreadable, damaged or password-protected workbook, a workbook without sheets, an
// unreadable sheet (named in the message), a workbook too large to convert, or the
// package writer's own message.
Result<ConvertedWorkbook> convert_workbook_to_xlsx(std::string_view workbook_bytes);

// The content of a cell's value element for a cell text as a French user reads it, or
// none when the text is not a plain number ("-12,5": "-12.5") nor, when `date` is true, a
// day/month/year date (which gives its serial day number counted from 30 December 1899:
// "15/03/2024": "45366"). Numbers with a leading zero ("007", "-01") stay text.
std::optional<std::string> cell_text_to_value(std::string_view text, bool date);

}  // namespace zephane::office
