/*
 * Converts calendar dates and fixed-width date or time texts to spreadsheet serial numbers. The
 * text is checked by position and digits, the date goes through a day count from 1970 that is
 * shifted to the serial origin, and the time is added as a fraction of a day.
 */
#include "office/reading/date_serial.h"

#include <charconv>

namespace zephane::office {

namespace {

// Days from 1 January 1970, for the first day of the given month.
std::int64_t days_from_epoch(std::int64_t year, unsigned month) {
  // Years are counted from March, so a leap day falls at the end of its year and month lengths
  // follow one formula: April has index 1 and (153 + 2) / 5 = 31 days before it. 400 years always
  // have 146097 days; `y - 399` makes the division round down for negative years.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t month_index = month > 2 ? month - 3 : month + 9;
  const std::int64_t day_of_year = (153 * month_index + 2) / 5;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

constexpr std::int64_t epoch_serial = 25569;  // 1 January 1970

// `width` ASCII digits at `text[at]`, or none.
std::optional<unsigned> digits_at(std::string_view text, std::size_t at, std::size_t width) {
  if (at + width > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return value;
}

std::optional<double> time_fraction(std::string_view text) {
  const auto hours = digits_at(text, 0, 2);
  const auto minutes = digits_at(text, 3, 2);
  const auto seconds = digits_at(text, 6, 2);
  if (text.size() != 8 || text[2] != ':' || text[5] != ':' || !hours || !minutes || !seconds) {
    return std::nullopt;
  }
  return (*hours * 3600.0 + *minutes * 60.0 + *seconds) / 86400.0;
}

}  // namespace

std::int64_t serial_day(std::int64_t year, unsigned month, unsigned day) {
  return days_from_epoch(year, month) + epoch_serial + static_cast<std::int64_t>(day) - 1;
}

std::optional<double> serial_of_date_time_text(std::string_view text) {
  if (text.size() == 8) return time_fraction(text);
  const auto year = digits_at(text, 0, 4);
  const auto month = digits_at(text, 5, 2);
  const auto day = digits_at(text, 8, 2);
  if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !year || !month || !day ||
      *month < 1 || *month > 12 || *day < 1 || *day > 31) {
    return std::nullopt;
  }
  const double date = static_cast<double>(serial_day(*year, *month, *day));
  if (text.size() == 10) return date;
  if (text[10] != ' ' && text[10] != 'T') return std::nullopt;
  // At least 11 characters are left at this point, so substr(11) cannot throw; an empty rest is
  // refused as a time. "1970-01-02 12:00:00" gives 25570.5.
  const auto time = time_fraction(text.substr(11));
  if (!time) return std::nullopt;
  return date + *time;
}

}  // namespace zephane::office
