#pragma once

// How two version texts compare: numbers cut at "." and "-", position by position.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zephane::app {

// The numbers of `text`, never empty: white space at both ends and every leading "v" or
// "V" removed, the rest cut at each "." and "-"; a piece that is not an optional "+" and
// decimal digits fitting in 64 bits counts as 0. "v1.0b" gives 1, 0.
std::vector<std::uint64_t> parse_version(std::string_view text);

// Whether `text` names a later version than the installed one, a missing position
// counting as 0: "0.6.1-rc1" is, "0.6.0-beta" and "0.6" are not.
bool is_newer_version(std::string_view text);

}  // namespace zephane::app
