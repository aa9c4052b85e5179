#pragma once

// The date texts written for people: "05/03/2026 à 14:07 UTC".

#include <chrono>
#include <cstdint>
#include <string>

namespace zephane::app {

struct UtcParts {
  std::int64_t year = 1970;
  std::uint32_t month = 1;  // 1 to 12
  std::uint32_t day = 1;    // 1 to 31
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  friend bool operator==(const UtcParts&, const UtcParts&) = default;
};

// The instant in whole seconds, split by the Gregorian calendar; seconds are dropped. An
// instant before 1970 counts as 1 January 1970 00:00.
UtcParts utc_parts(std::chrono::system_clock::time_point instant);
UtcParts utc_now_parts();

// DD/MM/YYYY à HH:MM UTC, the year without leading zeros.
std::string utc_date_text(const UtcParts& parts);

}  // namespace zephane::app
