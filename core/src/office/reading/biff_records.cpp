#include "office/reading/biff_records.h"

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include "office/reading/biff_stream.h"
#include "office/reading/compound_file.h"
#include "office/reading/little_endian.h"
#include "office/reading/workbook_detail.h"
#include "zephane/text/unicode.h"

namespace zephane::office {

namespace {

enum : std::uint16_t {
  // The cell records of the first versions, which some writers still put in later ones.
  record_old_integer = 0x0002,
  record_old_number = 0x0003,
  record_old_label = 0x0004,
  record_old_boolerr = 0x0005,
  record_formula = 0x0006,
  record_formula_biff3 = 0x0206,
  record_formula_biff4 = 0x0406,
  record_eof = 0x000A,
  record_format_biff5 = 0x001E,
  record_datemode = 0x0022,
  record_filepass = 0x002F,
  record_boundsheet = 0x0085,
  record_mulrk = 0x00BD,
  record_mulblank = 0x00BE,
  record_rstring = 0x00D6,
  record_sst = 0x00FC,
  record_labelsst = 0x00FD,
  record_dimensions = 0x0200,
  record_blank = 0x0201,
  record_number = 0x0203,
  record_label = 0x0204,
  record_boolerr = 0x0205,
  record_string = 0x0207,
  record_rk = 0x027E,
  record_format = 0x041E,
  record_xf = 0x00E0,
  record_bof = 0x0809,
};

std::string error_text(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    case 0x2A:
      return "#N/A";
    default:
      return "#N/A";
  }
}

BiffSheet read_boundsheet(std::string_view body, bool biff8) {
  BiffSheet sheet;
  sheet.stream_offset = u32_at(body, 0);
  sheet.hidden = (u8_at(body, 4) & 0x03) != 0;
  const std::size_t count = u8_at(body, 6);
  if (biff8 && body.size() > 7) {
    append_biff_characters(sheet.name, body.substr(8), (u8_at(body, 7) & 0x01) != 0, count);
  } else {
    sheet.name = text::decode_windows_1252(body.substr(7, count));
  }
  return sheet;
}

// The value of a formula's cached result, or none when it is a text held by the next
// STRING record.
std::optional<WorkbookValue> formula_result(std::string_view result) {
  if (u8_at(result, 6) != 0xFF || u8_at(result, 7) != 0xFF) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i) bits |= std::uint64_t{u8_at(result, i)} << (8 * i);
    return std::bit_cast<double>(bits);
  }
  switch (u8_at(result, 0)) {
    case 1:
      return u8_at(result, 2) != 0;
    case 2:
      return error_text(u8_at(result, 2));
    case 3:
      return std::string();
    default:
      return std::nullopt;
  }
}

// A date serial of the workbook's date system, as a serial counted from 30 December 1899.
WorkbookValue date_value(double serial, bool date_1904) {
  constexpr double days_from_1900_to_1904 = 1462;
  return DateSerial{date_1904 ? serial + days_from_1900_to_1904 : serial};
}

// The number an RK value packs: a whole number or the high 30 bits of a double, either
// possibly hundredths.
WorkbookValue rk_value(std::uint32_t rk) {
  const bool hundredths = (rk & 0x01) != 0;
  if ((rk & 0x02) != 0) {
    const auto whole = static_cast<std::int32_t>(rk) >> 2;
    if (!hundredths) return std::int64_t{whole};
    return whole / 100.0;
  }
  const double number = std::bit_cast<double>(std::uint64_t{rk & 0xFFFFFFFCu} << 32);
  return hundredths ? number / 100 : number;
}

// Whether a sheet's records start at `offset`.
bool starts_a_sheet(std::string_view stream, std::uint32_t offset) {
  BiffCursor cursor(stream, offset);
  return cursor.peek_type() == record_bof;
}

// Reads the records of one sheet: its extent, and every value they hold as long as the
// budget lasts, each marked as one that FreeXL misreads (booleans, errors and the cached
// results of formulas) or not; and the records that should give a cell and cannot be read.
class SheetReader {
 public:
  SheetReader(const BiffWorkbook& workbook, std::span<const std::string> shared_strings,
              CellBudget& budget)
      : workbook_(workbook), shared_strings_(shared_strings), budget_(budget) {}

  void read(std::string_view stream, std::uint32_t offset) {
    int depth = 0;
    BiffCursor cursor(stream, offset);
    while (const auto record = cursor.next()) {
      if (record->type == record_bof) ++depth;
      if (record->type == record_eof && --depth <= 0) break;
      if (depth == 1) take(*record, cursor);
      if (over_budget_) break;
    }
  }

  BiffSheetCells cells() && {
    return {std::move(cells_), std::move(preferred_), rows_ * columns_, std::move(unread_)};
  }
  bool over_budget() const { return over_budget_; }

 private:
  void extend(std::uint64_t row, std::uint64_t last_column) {
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, last_column + 1);
  }

  void add(std::uint16_t row, std::uint16_t column, WorkbookValue value, bool preferred = false) {
    if (!budget_.take(1, text_bytes(value))) {
      over_budget_ = true;
      return;
    }
    extend(row, column);
    cells_.push_back({row, column, std::move(value)});
    preferred_.push_back(preferred);
  }

  // A number, typed as a date when its cell format shows one.
  void add_number(std::uint16_t row, std::uint16_t column, std::size_t style,
                  WorkbookValue number) {
    if (style < workbook_.date_styles.size() && workbook_.date_styles[style]) {
      const double serial = std::holds_alternative<std::int64_t>(number)
                                ? static_cast<double>(std::get<std::int64_t>(number))
                                : std::get<double>(number);
      number = date_value(serial, workbook_.date_1904);
    }
    add(row, column, std::move(number));
  }

  // The text of a LABEL or RSTRING record, from its character count on.
  std::string label_text(std::string_view bytes, BiffCursor& cursor) const {
    const std::size_t count = u16_at(bytes, 0);
    if (workbook_.biff8)
      return bytes.size() > 2 ? biff8_string(bytes.substr(2), count, cursor) : "";
    return text::decode_windows_1252(bytes.substr(2, count));
  }

  // The text of a first versions' LABEL record, from its character count on: one byte of
  // count and bytes before BIFF8, two and a BIFF8 string in it.
  std::string old_label_text(std::string_view bytes, BiffCursor& cursor) const {
    if (workbook_.biff8) return label_text(bytes, cursor);
    return text::decode_windows_1252(bytes.substr(1, u8_at(bytes, 0)));
  }

  static double double_at(std::string_view body, std::size_t at) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i) bits |= std::uint64_t{u8_at(body, at + i)} << (8 * i);
    return std::bit_cast<double>(bits);
  }

  void unread(std::uint16_t type) { unread_.push_back(type); }

  void take(const BiffRecord& record, BiffCursor& cursor) {
    const std::string_view body = record.body;
    const std::uint16_t type = record.type;
    switch (type) {
      case record_dimensions:
        // The first row and column past the used ones.
        if (workbook_.biff8 && body.size() >= 12) {
          rows_ = std::max<std::uint64_t>(rows_, u32_at(body, 4));
          columns_ = std::max<std::uint64_t>(columns_, u16_at(body, 10));
        } else if (body.size() >= 8) {
          rows_ = std::max<std::uint64_t>(rows_, u16_at(body, 2));
          columns_ = std::max<std::uint64_t>(columns_, u16_at(body, 6));
        }
        break;
      case record_mulblank:
        if (body.size() >= 6) extend(u16_at(body, 0), u16_at(body, body.size() - 2));
        break;
      case record_mulrk:
        if (body.size() < 12) return unread(type);
        extend(u16_at(body, 0), u16_at(body, body.size() - 2));
        for (std::size_t at = 4, column = u16_at(body, 2); at + 6 + 2 <= body.size();
             at += 6, ++column) {
          add_number(u16_at(body, 0), static_cast<std::uint16_t>(column), u16_at(body, at),
                     rk_value(u32_at(body, at + 2)));
        }
        break;
      case record_blank:
        if (body.size() >= 4) extend(u16_at(body, 0), u16_at(body, 2));
        break;
      case record_number:
        if (body.size() < 14) return unread(type);
        add_number(u16_at(body, 0), u16_at(body, 2), u16_at(body, 4), double_at(body, 6));
        break;
      case record_old_number:
        if (body.size() < 15) return unread(type);
        add(u16_at(body, 0), u16_at(body, 2), double_at(body, 7));
        break;
      case record_old_integer:
        if (body.size() < 9) return unread(type);
        add(u16_at(body, 0), u16_at(body, 2), std::int64_t{u16_at(body, 7)});
        break;
      case record_rk:
        if (body.size() < 10) return unread(type);
        add_number(u16_at(body, 0), u16_at(body, 2), u16_at(body, 4), rk_value(u32_at(body, 6)));
        break;
      case record_labelsst:
        if (body.size() < 10 || u32_at(body, 6) >= shared_strings_.size()) return unread(type);
        add(u16_at(body, 0), u16_at(body, 2), shared_strings_[u32_at(body, 6)]);
        break;
      case record_label:
      case record_rstring:
        if (body.size() < 8) return unread(type);
        add(u16_at(body, 0), u16_at(body, 2), label_text(body.substr(6), cursor));
        break;
      case record_old_label:
        if (body.size() < 8) return unread(type);
        add(u16_at(body, 0), u16_at(body, 2), old_label_text(body.substr(7), cursor));
        break;
      case record_boolerr:
      case record_old_boolerr: {
        // The value and its kind, after two bytes of cell format or three of attributes.
        const std::size_t at = type == record_boolerr ? 6 : 7;
        if (body.size() < at + 2) return unread(type);
        const std::uint8_t value = u8_at(body, at);
        add(u16_at(body, 0), u16_at(body, 2),
            u8_at(body, at + 1) != 0 ? WorkbookValue(error_text(value)) : WorkbookValue(value != 0),
            true);
        break;
      }
      case record_formula:
      case record_formula_biff3:
      case record_formula_biff4: {
        pending_text_.reset();
        if (body.size() < 14) return unread(type);
        auto value = formula_result(body.substr(6, 8));
        const std::size_t style = u16_at(body, 4);
        if (value && std::holds_alternative<double>(*value) &&
            style < workbook_.date_styles.size() && workbook_.date_styles[style]) {
          value = date_value(std::get<double>(*value), workbook_.date_1904);
        }
        add(u16_at(body, 0), u16_at(body, 2), value.value_or(std::string()), true);
        if (!value && !over_budget_) pending_text_ = cells_.size() - 1;
        break;
      }
      case record_string:
        if (pending_text_ && body.size() >= 2) {
          const std::size_t count = u16_at(body, 0);
          std::string text = workbook_.biff8 ? biff8_string(body.substr(2), count, cursor)
                                             : text::decode_windows_1252(body.substr(2, count));
          if (!budget_.take(0, text.size())) {
            over_budget_ = true;
          } else {
            cells_[*pending_text_].value = std::move(text);
          }
        }
        pending_text_.reset();
        break;
      default:
        break;
    }
  }

  const BiffWorkbook& workbook_;
  std::span<const std::string> shared_strings_;
  CellBudget& budget_;
  std::vector<WorkbookCell> cells_;
  std::vector<bool> preferred_;
  std::uint64_t rows_ = 0;
  std::uint64_t columns_ = 0;
  std::vector<std::uint16_t> unread_;
  std::optional<std::size_t> pending_text_;  // the formula cell waiting for its STRING record
  bool over_budget_ = false;
};

}  // namespace

std::vector<WorkbookCell> in_row_major_order(std::vector<WorkbookCell> cells) {
  const auto position = [](const WorkbookCell& cell) { return std::pair(cell.row, cell.column); };
  std::stable_sort(cells.begin(), cells.end(),
                   [&](const auto& a, const auto& b) { return position(a) < position(b); });
  std::vector<WorkbookCell> kept;
  for (WorkbookCell& cell : cells) {
    if (!kept.empty() && position(kept.back()) == position(cell)) {
      kept.back() = std::move(cell);
    } else {
      kept.push_back(std::move(cell));
    }
  }
  return kept;
}

BiffWorkbook read_biff_workbook(std::string_view stream) {
  BiffWorkbook workbook;
  std::map<std::uint16_t, bool> date_formats;  // by format id, from the format codes
  std::vector<std::uint16_t> style_formats;    // the format id of each cell format
  BiffCursor cursor(stream, 0);
  for (;;) {
    const std::size_t offset = cursor.offset();
    const auto record = cursor.next();
    if (!record) break;
    const std::string_view body = record->body;
    if (record->type == record_sst) {
      workbook.shared_strings_offset = offset;
    } else if (record->type == record_bof && body.size() >= 2) {
      workbook.biff8 = u16_at(body, 0) == 0x0600;
    } else if (record->type == record_boundsheet && body.size() >= 7) {
      workbook.sheets.push_back(read_boundsheet(body, workbook.biff8));
    } else if (record->type == record_filepass) {
      workbook.encrypted = true;
    } else if (record->type == record_datemode && body.size() >= 2) {
      workbook.date_1904 = u16_at(body, 0) == 1;
    } else if (record->type == record_format && body.size() >= 5) {
      const std::string code = biff8_string(body.substr(4), u16_at(body, 2), cursor);
      date_formats[u16_at(body, 0)] = detail::format_code_kind(code) == 1;
    } else if (record->type == record_format_biff5 && body.size() >= 3) {
      const std::string code = text::decode_windows_1252(body.substr(3, u8_at(body, 2)));
      date_formats[u16_at(body, 0)] = detail::format_code_kind(code) == 1;
    } else if (record->type == record_xf && body.size() >= 4) {
      style_formats.push_back(u16_at(body, 2));
    } else if (record->type == record_eof) {
      break;
    }
  }
  for (const std::uint16_t format : style_formats) {
    const auto custom = date_formats.find(format);
    workbook.date_styles.push_back(
        custom != date_formats.end() ? custom->second : detail::is_builtin_date_format(format));
  }
  return workbook;
}

std::optional<std::vector<std::string>> read_shared_strings(std::string_view stream,
                                                            const BiffWorkbook& workbook) {
  if (!workbook.shared_strings_offset) return std::vector<std::string>();
  BiffCursor cursor(stream, *workbook.shared_strings_offset);
  const std::optional<BiffRecord> table = cursor.next();
  if (!table) return std::vector<std::string>();
  return read_shared_string_table(table->body, cursor, max_workbook_text_bytes);
}

Result<BiffSheetCells> read_biff_sheet(std::string_view stream, std::uint32_t offset,
                                       const BiffWorkbook& workbook,
                                       std::span<const std::string> shared_strings,
                                       CellBudget& budget) {
  SheetReader reader(workbook, shared_strings, budget);
  reader.read(stream, offset);
  if (reader.over_budget()) return fail(std::string(workbook_too_large_message));
  return std::move(reader).cells();
}

Result<std::vector<WorkbookSheet>> read_biff_sheets(std::string_view stream,
                                                    const BiffWorkbook& workbook) {
  const std::optional<std::vector<std::string>> shared_strings =
      read_shared_strings(stream, workbook);
  if (!shared_strings) return fail(std::string(workbook_too_large_message));
  CellBudget budget;
  std::vector<WorkbookSheet> sheets;
  for (const BiffSheet& record : workbook.sheets) {
    if (!starts_a_sheet(stream, record.stream_offset)) {
      return fail(unreadable_sheet_message(record.name, damaged_file_description));
    }
    Result<BiffSheetCells> read =
        read_biff_sheet(stream, record.stream_offset, workbook, *shared_strings, budget);
    if (!read) return fail(std::move(read).error());
    sheets.push_back(WorkbookSheet{record.name, record.hidden,
                                   in_row_major_order(std::move(read->cells)),
                                   std::move(read->unread_records)});
  }
  return sheets;
}

}  // namespace zephane::office
