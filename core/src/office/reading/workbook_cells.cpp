/*
 * Reads the cells and number formats of a worksheet from XML events and writes numbers the way a
 * French user sees them. A cell's style is a position in the list that read_cell_styles returns,
 * and format_cell_number uses that list to choose between a date and a plain number. The number is
 * parsed strictly first, so text that is not a decimal number is shown as it stands. The helpers
 * in the detail namespace also serve other readers of the package.
 */
#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "office/reading/workbook.h"
#include "office/reading/workbook_detail.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// An optional sign, digits with an optional decimal point, an optional exponent.
bool is_decimal_number(std::string_view s) {
  // Digits on either side of the point are enough, so "1." and ".5" pass, while ".", "1e" and "1
  // 2" do not.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == exponent_start) return false;
  }
  return i == s.size();
}

std::optional<double> read_decimal(std::string_view s) {
  // The check comes first because from_chars would also take "inf" and "nan", or stop early and
  // leave a tail.
  if (!is_decimal_number(s)) return std::nullopt;
  // from_chars does not accept a leading plus sign.
  if (s.starts_with('+')) s.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // A number beyond the range of a double, such as "1e999", ends here and is later shown as
  // written.
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::string two_digits(unsigned value) {
  std::string text = value < 10 ? "0" : "";
  text += std::to_string(value);
  return text;
}

// Day, month and year of the proleptic Gregorian date `days` after 30 December 1899.
std::string serial_date(std::int64_t days) {
  // Days counted from 1 March of year 0, so that leap days fall at the end of a year.
  const std::int64_t z = days - 25569 + 719468;  // 1899-12-30 is 25569 days before 1970
  // An era is 400 years, or 146097 days. The adjustment for negative values makes the division
  // round down, since C++ division rounds towards zero.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(z - era * 146097);
  // For 45000 days, z is 738899, the era 5 and day_of_era 8414. This gives year_of_era 23,
  // day_of_year 14 and shifted_month 0, hence 15/03/2023.
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  // January and February belong to the year that began the previous March, so they add one.
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2);
  return two_digits(day) + "/" + two_digits(month) + "/" + std::to_string(year);
}

std::optional<std::string> date_time_text(double value) {
  // The upper bound is the day after 31/12/9999. A value outside the range gives none, and the
  // caller then shows it as a number; the negated form rejects NaN too.
  if (!(value >= 0 && value < 2958466)) return std::nullopt;
  const double whole_days = std::floor(value);
  const auto seconds = static_cast<std::int64_t>(std::round((value - whole_days) * 86400));
  const auto days = static_cast<std::int64_t>(whole_days);
  // Day 0 means a time without a date: 0.75 is 64800 seconds and gives "18:00".
  const std::string date = days == 0 ? std::string() : serial_date(days);
  if (seconds == 0 || seconds == 86400) return date;
  // Seconds left over within the minute are dropped, not rounded: 12:00:59 shows as "12:00".
  const std::string time = two_digits(static_cast<unsigned>(seconds / 3600)) + ":" +
                           two_digits(static_cast<unsigned>(seconds % 3600 / 60));
  return date.empty() ? time : date + " " + time;
}

std::string number_text(double value) {
  // The size limit keeps the cast within the range of a 64-bit integer, where a larger double
  // would be undefined behaviour.
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  // The largest double has 309 digits before the point.
  std::array<char, 330> digits;
  // Fixed notation with 10 decimals always writes a point, which stops the removal of zeros before
  // it reaches the whole part: 12.5 goes from "12.5000000000" to "12.5", then "12,5". The longest
  // result, with a sign, a point and 10 decimals, takes 321 characters and fits the buffer.
  const std::to_chars_result written =
      std::to_chars(digits.begin(), digits.end(), value, std::chars_format::fixed, 10);
  std::string text(digits.begin(), written.ptr);
  while (text.ends_with('0')) text.pop_back();
  while (text.ends_with('.')) text.pop_back();
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

CellRecord cell_from_tag(const XmlEvent& tag, std::uint64_t index) {
  CellRecord cell;
  cell.reference = xml_attr(tag, "r").value_or("");
  // A reference that does not parse leaves the row at 0, the mark by which sheet_cells removes the
  // cell at the end.
  if (const auto position = parse_cell_ref(cell.reference)) {
    cell.row = position->row;
    cell.column = position->column;
  }
  cell.cell_type = xml_attr(tag, "t").value_or("");
  const auto style = xml_attr(tag, "s");
  cell.style = style ? detail::read_unsigned(*style, UINT64_MAX).value_or(0) : 0;
  cell.cell_event = index;
  return cell;
}

}  // namespace

namespace detail {

// A format code shows a date or a time when, outside quoted literals and bracketed
// sections ("[Red]", "[$-40C]"), it holds "d", "y", "h:" or "m:s".
std::uint8_t format_code_kind(std::string_view code) {
  std::string reduced;
  bool in_quotes = false;
  bool in_brackets = false;
  for (const char c : code) {
    if (c == '"') {
      in_quotes = !in_quotes;
    } else if (c == '[' && !in_quotes) {
      // Bracketed text must be skipped because "[Red]" alone holds a "d"; likewise, the quoted
      // part of 0 "days" must not make a number a date.
      in_brackets = true;
    } else if (c == ']' && !in_quotes) {
      in_brackets = false;
    } else if (!in_quotes && !in_brackets) {
      reduced += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  // A lone "m" is not a mark, but "mm:ss" holds "m:s" and "hh:mm" holds "h:".
  for (const std::string_view mark : {"d", "y", "h:", "m:s"}) {
    if (reduced.find(mark) != std::string::npos) return 1;
  }
  return 0;
}

// These ids have a meaning without any numFmt element in the file, so they must be known by
// number.
bool is_builtin_date_format(std::uint64_t id) {
  return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

std::optional<std::uint64_t> read_unsigned(std::string_view text, std::uint64_t max) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (!is_digit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication so that the value cannot overflow. With a max of 25, "25"
    // passes as 2 <= (25 - 5) / 10, and "26" fails as 2 > (25 - 6) / 10. The max must be at least
    // 9, or the subtraction would wrap around.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::vector<XmlEvent> lenient_events(const ZipEntry& entry) {
  return tokenize_xml(entry.data).events;
}

// The first entry with exactly this name wins. The pointer leads into the caller's entries and is
// valid only as long as they are.
const ZipEntry* find_entry(std::span<const ZipEntry> entries, std::string_view name) {
  for (const ZipEntry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace detail

std::optional<CellPosition> parse_cell_ref(std::string_view reference) {
  std::size_t letters = 0;
  while (letters < reference.size() && is_ascii_letter(reference[letters])) ++letters;
  const std::string_view rest = reference.substr(letters);
  if (rest.empty()) return std::nullopt;
  const auto row = detail::read_unsigned(rest, UINT32_MAX);
  if (!row) return std::nullopt;
  std::uint64_t column = 0;
  for (const char c : reference.substr(0, letters)) {
    const char upper = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
    // Letters are digits in base 26 that run from 1 to 26: "AA" gives 1, then 1 * 26 + 1 = 27. The
    // limit is checked after each letter, so the 64-bit value cannot overflow however long the
    // reference is.
    column = column * 26 + static_cast<std::uint64_t>(upper - 'A' + 1);
    if (column > UINT32_MAX) return std::nullopt;
  }
  if (*row == 0 || column == 0) return std::nullopt;
  return CellPosition{static_cast<std::uint32_t>(*row), static_cast<std::uint32_t>(column)};
}

// A single pass keeps at most one open cell in `current`, fills it from the events inside it, and
// stores it at its end tag. A cell that is never closed is not returned.
std::vector<CellRecord> sheet_cells(std::span<const XmlEvent> events) {
  std::vector<CellRecord> cells;
  std::optional<CellRecord> current;
  bool in_value = false;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const XmlEvent& event = events[i];
    const std::string_view name = event.local_name();
    switch (event.kind) {
      case XmlEventKind::start_tag:
        if (name == "c") current = cell_from_tag(event, i);
        if (name == "f" && current) current->has_formula = true;
        if (name == "v") in_value = true;
        break;
      case XmlEventKind::empty_tag:
        // An empty element has no end tag to wait for, so it is stored at once.
        if (name == "c") cells.push_back(cell_from_tag(event, i));
        if (name == "f" && current) current->has_formula = true;
        break;
      case XmlEventKind::end_tag:
        if (name == "v") in_value = false;
        if (name == "c" && current) {
          cells.push_back(std::move(*current));
          current.reset();
        }
        break;
      case XmlEventKind::text:
        if (in_value && current) {
          // The text of one value may come as several events; they are joined, and only the first
          // one's index is kept.
          current->value += xml_text_unescaped(event);
          if (!current->value_event) current->value_event = i;
        }
        break;
      default:
        break;
    }
  }
  std::erase_if(cells, [](const CellRecord& cell) { return cell.row == 0; });
  return cells;
}

StyleKinds read_cell_styles(std::span<const ZipEntry> entries) {
  StyleKinds kinds;
  const ZipEntry* styles = detail::find_entry(entries, "xl/styles.xml");
  if (!styles) return kinds;
  std::unordered_map<std::uint64_t, std::uint8_t> format_kinds;
  bool in_cell_formats = false;
  for (const XmlEvent& event : detail::lenient_events(*styles)) {
    const std::string_view name = event.local_name();
    const bool start = event.kind == XmlEventKind::start_tag;
    const bool open_or_empty = start || event.kind == XmlEventKind::empty_tag;
    if (open_or_empty && name == "numFmt") {
      const auto id = xml_attr(event, "numFmtId");
      const auto code = xml_attr(event, "formatCode");
      const auto number = id ? detail::read_unsigned(*id, UINT32_MAX) : std::nullopt;
      // Definitions must come before the cell formats that use them, because each kind is settled
      // when its xf is read.
      if (number && code) format_kinds[*number] = detail::format_code_kind(*code);
    } else if (name == "cellXfs" && event.is_tag()) {
      // Only an opening tag turns this on; an end tag or an empty list turns it off. This leaves
      // out xf elements of other lists, which would shift the positions that cells refer to.
      in_cell_formats = start;
    } else if (open_or_empty && name == "xf" && in_cell_formats) {
      const auto id = xml_attr(event, "numFmtId");
      // A missing or unreadable id counts as format 0, so the xf still adds its entry and later
      // positions stay right.
      const std::uint64_t number = id ? detail::read_unsigned(*id, UINT32_MAX).value_or(0) : 0;
      const auto known = format_kinds.find(number);
      // A definition in the file takes precedence over the built-in meaning of the same id.
      if (known != format_kinds.end()) {
        kinds.push_back(known->second);
      } else {
        kinds.push_back(detail::is_builtin_date_format(number) ? 1 : 0);
      }
    }
  }
  return kinds;
}

std::string format_cell_number(const CellRecord& cell, const StyleKinds& style_kinds) {
  const std::string_view trimmed = text::trim_white_space(cell.value);
  const std::optional<double> value = read_decimal(trimmed);
  if (!value) return std::string(trimmed);
  // A style past the end of the list is treated as a plain number. With a date style, "45000.5"
  // gives "15/03/2023 12:00".
  if (cell.style < style_kinds.size() && style_kinds[cell.style] == 1) {
    if (auto date = date_time_text(*value)) return std::move(*date);
  }
  return number_text(*value);
}

}  // namespace zephane::office
