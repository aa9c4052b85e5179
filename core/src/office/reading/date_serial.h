#pragma once

// Serial day numbers of spreadsheets, counted from 30 December 1899 (day 0) in the
// proleptic Gregorian calendar.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zephane::office {

// The serial of the given day. A day past the month's end runs on into the next months
// (31 February 2021 is 3 March 2021), as spreadsheets count.
std::int64_t serial_day(std::int64_t year, unsigned month, unsigned day);

// The serial of "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS" (the time of day is the
// fraction), or none for any other text.
std::optional<double> serial_of_date_time_text(std::string_view text);

}  // namespace zephane::office
