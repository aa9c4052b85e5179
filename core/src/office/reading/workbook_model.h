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
  friend bool operator==(const DateSerial&, const DateSerial&) = default;
};

// An ISO 8601 date or date-time text ("2024-03-15", "2024-03-15T10:30:00").
struct IsoDateText {
  std::string text;
  friend bool operator==(const IsoDateText&, const IsoDateText&) = default;
};

// One typed value. Durations and error values arrive as their display text.
using WorkbookValue =
    std::variant<std::int64_t, double, bool, DateSerial, IsoDateText, std::string>;

// A cell that holds a value; positions are counted from 0.
struct WorkbookCell {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  WorkbookValue value;
  friend bool operator==(const WorkbookCell&, const WorkbookCell&) = default;
};

// One sheet: its cells in row-major order, empty cells left out, and the type of each
// record that should have given a cell but could not be read (a legacy workbook's), in
// record order.
struct WorkbookSheet {
  std::string name;
  bool hidden = false;
  std::vector<WorkbookCell> cells;
  std::vector<std::uint16_t> unread_records = {};
  friend bool operator==(const WorkbookSheet&, const WorkbookSheet&) = default;
};

// Beyond this many filled cells, or this much text in them, a workbook is refused rather
// than held in memory (a text repeated over many cells counts each time).
inline constexpr std::size_t max_workbook_cells = 2'000'000;
inline constexpr std::size_t max_workbook_text_bytes = std::size_t{256} << 20;

// What a reader may still add to the workbook it reads.
class CellBudget {
 public:
  // Whether `cells` more cells holding `text_bytes` bytes of text in all stay within the
  // limits; takes them from the budget if so.
  bool take(std::uint64_t cells, std::uint64_t text_bytes) {
    if (cells > max_workbook_cells - cells_ || text_bytes > max_workbook_text_bytes - text_bytes_) {
      return false;
    }
    cells_ += cells;
    text_bytes_ += text_bytes;
    return true;
  }

 private:
  std::uint64_t cells_ = 0;
  std::uint64_t text_bytes_ = 0;
};

// The bytes of text a value holds.
std::size_t text_bytes(const WorkbookValue& value);
// The grid of an .xlsx worksheet.
inline constexpr std::uint64_t xlsx_row_count = 1'048'576;
inline constexpr std::uint64_t xlsx_column_count = 16'384;

std::string unreadable_workbook_message(std::string_view description);
std::string unreadable_sheet_message(std::string_view sheet_name, std::string_view description);
inline constexpr std::string_view no_sheets_message = "Ce classeur ne contient aucun onglet.";
inline constexpr std::string_view workbook_too_large_message =
    "Ce classeur est trop volumineux pour être converti. Enregistrez-le au format .xlsx dans "
    "votre tableur, puis ouvrez ce fichier .xlsx.";
inline constexpr std::string_view password_protected_description =
    "le classeur est protégé par un mot de passe";
inline constexpr std::string_view outside_grid_description =
    "une cellule dépasse la dernière ligne ou la dernière colonne d'une feuille Excel";

}  // namespace zephane::office
