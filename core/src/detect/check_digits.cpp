/*
 * Reduces a text to its digits and checks the Luhn sum of a digit string.
 */
#include "detect/check_digits.h"

#include <algorithm>

#include "detect/ascii.h"

namespace zephane::detect {

std::string digits_only(std::string_view text) {
  std::string digits;
  std::ranges::copy_if(text, std::back_inserter(digits), is_ascii_digit);
  return digits;
}

bool luhn_valid(std::string_view digits) {
  if (digits.empty() || !std::ranges::all_of(digits, is_ascii_digit)) return false;
  std::size_t sum = 0;
  bool doubled = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    auto digit = static_cast<std::size_t>(*it - '0');
    // Every second digit from the right is doubled; taking 9 away adds up the two digits of the
    // result: 8 gives 16, then 7.
    if (doubled) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

}  // namespace zephane::detect
