#pragma once

// The JSON forms of single values, for writers whose member order or number form the
// general JSON library cannot keep (32-bit floats in their shortest form).

#include <string>
#include <string_view>

namespace zephane::text {

// `text` as a JSON string: quotes, backslashes and control characters escaped, every
// other character as UTF-8. Bytes that are not valid UTF-8 are written as U+FFFD, so the
// result always parses. Any thread.
void append_json_string(std::string& out, std::string_view text);

// The shortest decimal digits that read back to the same 32-bit value, never those of
// its widening to 64 bits: plain when the first digit's decimal exponent lies in -6..12,
// an integral value with ".0" ("0.1", "612.0", "-0.0", "0.000001"), else scientific
// ("1e-7", "1.5e+13"); `null` for a NaN or an infinity. Any thread.
void append_json_float(std::string& out, float value);

}  // namespace zephane::text
