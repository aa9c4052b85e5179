#include "office/reading/biff_records.h"

#include <algorithm>
#include <bit>
#include <map>
#include <optional>

#include "office/reading/little_endian.h"
#include "office/reading/workbook_detail.h"
#include "zephane/text/unicode.h"

namespace zephane::office {

namespace {

enum : std::uint16_t {
  record_formula = 0x0006,
  record_eof = 0x000A,
  record_format_biff5 = 0x001E,
  record_datemode = 0x0022,
  record_filepass = 0x002F,
  record_continue = 0x003C,
  record_boundsheet = 0x0085,
  record_mulrk = 0x00BD,
  record_mulblank = 0x00BE,
  record_rstring = 0x00D6,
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

struct Record {
  std::uint16_t type = 0;
  std::string_view body;
};

// Walks the records from an offset; stops at the end of the stream or a cut record.
class RecordCursor {
 public:
  RecordCursor(std::string_view stream, std::size_t offset) : stream_(stream), at_(offset) {}

  std::optional<Record> next() {
    if (at_ + 4 > stream_.size()) return std::nullopt;
    const std::uint16_t type = u16_at(stream_, at_);
    const std::size_t length = u16_at(stream_, at_ + 2);
    if (at_ + 4 + length > stream_.size()) return std::nullopt;
    const Record record{type, stream_.substr(at_ + 4, length)};
    at_ += 4 + length;
    return record;
  }

  std::optional<std::uint16_t> peek_type() const {
    if (at_ + 4 > stream_.size()) return std::nullopt;
    return u16_at(stream_, at_);
  }

 private:
  std::string_view stream_;
  std::size_t at_;
};

// Appends up to `count` characters stored one byte (Latin-1) or two (UTF-16LE) each;
// answers how many were taken.
std::size_t append_characters(std::string& out, std::string_view bytes, bool wide,
                              std::size_t count) {
  const std::size_t width = wide ? 2 : 1;
  const std::size_t available = std::min(count, bytes.size() / width);
  for (std::size_t i = 0; i < available; ++i) {
    if (!wide) {
      text::append_utf8(out, u8_at(bytes, i));
      continue;
    }
    const char32_t unit = u16_at(bytes, i * 2);
    const bool high = unit >= 0xD800 && unit < 0xDC00;
    const char32_t low = i + 1 < available ? u16_at(bytes, (i + 1) * 2) : 0;
    if (high && low >= 0xDC00 && low < 0xE000) {
      text::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      ++i;
    } else {
      text::append_utf8(out, unit >= 0xD800 && unit < 0xE000 ? U'\uFFFD' : unit);
    }
  }
  return available;
}

// A BIFF8 string of `count` characters starting with its option byte at `bytes[0]`,
// going on into the CONTINUE records that follow.
std::string biff8_string(std::string_view bytes, std::size_t count, RecordCursor& cursor) {
  std::string out;
  std::size_t left = count;
  while (!bytes.empty()) {
    const bool wide = (u8_at(bytes, 0) & 0x01) != 0;
    left -= append_characters(out, bytes.substr(1), wide, left);
    if (left == 0 || cursor.peek_type() != record_continue) break;
    bytes = cursor.next()->body;
  }
  return out;
}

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
    append_characters(sheet.name, body.substr(8), (u8_at(body, 7) & 0x01) != 0, count);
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

}  // namespace

BiffWorkbook read_biff_workbook(std::string_view stream) {
  BiffWorkbook workbook;
  std::map<std::uint16_t, bool> date_formats;  // by format id, from the format codes
  std::vector<std::uint16_t> style_formats;    // the format id of each cell format
  RecordCursor cursor(stream, 0);
  while (const auto record = cursor.next()) {
    const std::string_view body = record->body;
    if (record->type == record_bof && body.size() >= 2) {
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

BiffSheetCells read_biff_sheet(std::string_view stream, std::uint32_t offset,
                               const BiffWorkbook& workbook) {
  const bool biff8 = workbook.biff8;
  BiffSheetCells sheet;
  std::uint64_t rows = 0;
  std::uint64_t columns = 0;
  const auto extend = [&](std::uint64_t row, std::uint64_t last_column) {
    rows = std::max(rows, row + 1);
    columns = std::max(columns, last_column + 1);
  };
  // DIMENSIONS gives the first row and column past the used ones.
  const auto extend_to_limits = [&](std::uint64_t row_limit, std::uint64_t column_limit) {
    rows = std::max(rows, row_limit);
    columns = std::max(columns, column_limit);
  };
  std::optional<std::size_t> pending_text;  // the formula cell waiting for its STRING record
  int depth = 0;
  RecordCursor cursor(stream, offset);
  while (const auto record = cursor.next()) {
    const std::string_view body = record->body;
    if (record->type == record_bof) ++depth;
    if (record->type == record_eof && --depth <= 0) break;
    if (depth != 1) continue;
    switch (record->type) {
      case record_dimensions:
        if (biff8 && body.size() >= 12) {
          extend_to_limits(u32_at(body, 4), u16_at(body, 10));
        } else if (body.size() >= 8) {
          extend_to_limits(u16_at(body, 2), u16_at(body, 6));
        }
        break;
      case record_mulrk:
      case record_mulblank:
        if (body.size() >= 6) extend(u16_at(body, 0), u16_at(body, body.size() - 2));
        break;
      case record_number:
      case record_rk:
      case record_labelsst:
      case record_label:
      case record_blank:
      case record_rstring:
        if (body.size() >= 4) extend(u16_at(body, 0), u16_at(body, 2));
        break;
      case record_boolerr:
        if (body.size() >= 8) {
          extend(u16_at(body, 0), u16_at(body, 2));
          const std::uint8_t value = u8_at(body, 6);
          sheet.cells.push_back(
              {u16_at(body, 0), u16_at(body, 2),
               u8_at(body, 7) != 0 ? WorkbookValue(error_text(value)) : WorkbookValue(value != 0)});
        }
        break;
      case record_formula:
        pending_text.reset();
        if (body.size() >= 14) {
          extend(u16_at(body, 0), u16_at(body, 2));
          auto value = formula_result(body.substr(6, 8));
          const std::size_t style = u16_at(body, 4);
          if (value && std::holds_alternative<double>(*value) &&
              style < workbook.date_styles.size() && workbook.date_styles[style]) {
            value = date_value(std::get<double>(*value), workbook.date_1904);
          }
          sheet.cells.push_back({u16_at(body, 0), u16_at(body, 2), value.value_or(std::string())});
          if (!value) pending_text = sheet.cells.size() - 1;
        }
        break;
      case record_string:
        if (pending_text && body.size() >= 2) {
          const std::size_t count = u16_at(body, 0);
          sheet.cells[*pending_text].value = biff8
                                                 ? biff8_string(body.substr(2), count, cursor)
                                                 : text::decode_windows_1252(body.substr(2, count));
        }
        pending_text.reset();
        break;
      default:
        break;
    }
  }
  sheet.grid_cells = rows * columns;
  return sheet;
}

}  // namespace zephane::office
