#pragma once

// Check-digit helpers of the identifier rules. Pure; callable from any thread.

#include <string>
#include <string_view>

namespace zephane::detect {

// The ASCII digits "0" to "9" of `text`, in order; every other character (digits of other
// scripts included) is dropped.
std::string digits_only(std::string_view text);

// True when `digits` is not empty, holds only ASCII digits and its Luhn sum is a multiple
// of 10.
bool luhn_valid(std::string_view digits);

}  // namespace zephane::detect
