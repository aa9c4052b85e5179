/*
 * Writes a count in decimal, its groups of three digits set apart by narrow no-break spaces.
 */
#include "zephane/text/french_number.h"

#include <string_view>

namespace zephane::text {

std::string french_number(std::uint64_t count) {
  constexpr std::string_view narrow_no_break_space = "\u202F";
  const std::string digits = std::to_string(count);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For 12345 the space falls before i = 2, where three digits remain.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += narrow_no_break_space;
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace zephane::text
