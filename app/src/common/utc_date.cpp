#include "common/utc_date.h"

namespace zephane::app {

namespace {

std::string two_digits(std::uint32_t number) {
  return std::string(1, static_cast<char>('0' + number / 10 % 10)) +
         static_cast<char>('0' + number % 10);
}

}  // namespace

UtcParts utc_parts(std::chrono::system_clock::time_point instant) {
  using namespace std::chrono;
  auto seconds = floor<std::chrono::seconds>(instant);
  if (seconds.time_since_epoch().count() < 0) seconds = sys_seconds{};
  const sys_days day = floor<days>(seconds);
  const year_month_day date(day);
  const hh_mm_ss<std::chrono::seconds> time(seconds - day);
  return UtcParts{static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()),
                  static_cast<std::uint32_t>(time.hours().count()),
                  static_cast<std::uint32_t>(time.minutes().count())};
}

UtcParts utc_now_parts() { return utc_parts(std::chrono::system_clock::now()); }

std::string utc_date_text(const UtcParts& parts) {
  return two_digits(parts.day) + "/" + two_digits(parts.month) + "/" + std::to_string(parts.year) +
         " à " + two_digits(parts.hour) + ":" + two_digits(parts.minute) + " UTC";
}

}  // namespace zephane::app
