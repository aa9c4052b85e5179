#include "office/reading/date_serial.h"
#include "zephane/office/workbook_conversion.h"

namespace zephane::office {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of ASCII digits at `text[at]`.
std::size_t digit_run(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return end - at;
}

unsigned read_digits(std::string_view digits) {
  unsigned value = 0;
  for (const char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

// Whether `text` is day "/" month "/" year with 1–2, 1–2 and 4 digits; its parts if so.
struct DayMonthYear {
  unsigned day, month, year;
};
std::optional<DayMonthYear> split_date(std::string_view text) {
  const std::size_t day_length = digit_run(text, 0);
  if (day_length < 1 || day_length > 2 || day_length >= text.size() || text[day_length] != '/') {
    return std::nullopt;
  }
  const std::size_t month_at = day_length + 1;
  const std::size_t month_length = digit_run(text, month_at);
  const std::size_t year_at = month_at + month_length + 1;
  if (month_length < 1 || month_length > 2 || year_at > text.size() || text[year_at - 1] != '/' ||
      digit_run(text, year_at) != 4 || year_at + 4 != text.size()) {
    return std::nullopt;
  }
  return DayMonthYear{read_digits(text.substr(0, day_length)),
                      read_digits(text.substr(month_at, month_length)),
                      read_digits(text.substr(year_at, 4))};
}

// Optional minus, digits, optional decimal comma and digits; no leading zero before
// another digit.
bool is_plain_number(std::string_view text) {
  const std::size_t integer_at = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t integer_length = digit_run(text, integer_at);
  if (integer_length == 0) return false;
  if (integer_length > 1 && text[integer_at] == '0') return false;
  const std::size_t rest = integer_at + integer_length;
  if (rest == text.size()) return true;
  return text[rest] == ',' && rest + 1 < text.size() &&
         rest + 1 + digit_run(text, rest + 1) == text.size();
}

}  // namespace

std::optional<std::string> cell_text_to_value(std::string_view text, bool date) {
  if (date) {
    if (const auto parts = split_date(text)) {
      if (parts->month < 1 || parts->month > 12 || parts->day < 1 || parts->day > 31) {
        return std::nullopt;
      }
      return std::to_string(serial_day(parts->year, parts->month, parts->day));
    }
  }
  if (!is_plain_number(text)) return std::nullopt;
  std::string value(text);
  for (char& c : value) {
    if (c == ',') c = '.';
  }
  return value;
}

}  // namespace zephane::office
