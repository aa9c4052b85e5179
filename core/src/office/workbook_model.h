#pragma once

// The neutral workbook model that the .xls and .ods readers fill and the .xlsx writer
// reads, with the limits and messages they share.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zephane::office {

// A date and time as a serial day number counted from 30 December 1899 (the fraction is
// the time of day), whatever date system the source workbook used.
struct DateSerial {
  double serial = 0;
};

// An ISO 8601 date or date-time text ("2024-03-15", "2024-03-15T10:30:00").
struct IsoDateText {
  std::string text;
};

// One typed value. Durations and error values arrive as their display text.
using WorkbookValue = std::variant<std::int64_t, double, bool, DateSerial, IsoDateText, std::string>;

// A cell that holds a value; positions are counted from 0.
struct WorkbookCell {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  WorkbookValue value;
};

// One sheet: its cells in row-major order, empty cells left out.
struct WorkbookSheet {
  std::string name;
  bool hidden = false;
  std::vector<WorkbookCell> cells;
};

// Beyond this many filled cells a workbook is refused rather than held in memory.
inline constexpr std::size_t max_workbook_cells = 2'000'000;
// The grid of an .xlsx worksheet.
inline constexpr std::uint64_t xlsx_row_count = 1'048'576;
inline constexpr std::uint64_t xlsx_column_count = 16'384;

std::string unreadable_workbook_message(std::string_view description);
std::string unreadable_sheet_message(std::string_view sheet_name, std::string_view description);
inline constexpr std::string_view no_sheets_message = "Ce classeur ne contient aucun onglet.";
inline constexpr std::string_view workbook_too_large_message =
    "Ce classeur est trop volumineux pour être converti. Enregistrez-le au format .xlsx dans "
    "votre tableur, puis ouvrez ce fichier .xlsx.";
inline constexpr std::string_view outside_grid_description =
    "une cellule dépasse la dernière ligne ou la dernière colonne d'une feuille Excel";

}  // namespace zephane::office
