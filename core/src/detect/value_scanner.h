#pragma once

// The scanner of an identifier value written after a keyword ("n° 2023 00123 45").

#include <cstddef>
#include <optional>
#include <string_view>

namespace zephane::detect {

// Whether an identifier value starts exactly at byte `offset` of `text` (no white space is
// skipped) and, if so, the byte offset just after it. A value is a run of ASCII letters,
// digits, "-", "." and "/" with at least three letters or digits and at least one digit,
// possibly followed by short groups separated by single spaces. Pure; any thread.
std::optional<std::size_t> scan_value(std::string_view text, std::size_t offset);

}  // namespace zephane::detect
