#pragma once

// Content-stream operators that the writers of PDF pages draw over a page.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zephane::pdf::detail {

// A number as content operators take it: at most four decimals, no trailing zeros.
std::string content_number(double value);
// The same at the end of `out`, which keeps its memory: the writers draw many numbers.
void append_content_number(std::string& out, double value);

// "r g b rg" for a colour packed as pack_rgba does (alpha is not drawn).
std::string fill_colour_operator(std::uint32_t rgba);

// A literal string of the Windows-1252 bytes of `utf8` ("?" for a character it lacks).
std::string windows_1252_literal(std::string_view utf8);

// A hexadecimal string of two-byte glyph numbers, as an Identity-H font shows them.
std::string glyph_string(std::span<const std::uint16_t> glyphs);

// One text object in its own graphics state: `string` (a string operand) shown in the
// font resource `font` at `size`, its baseline from (x, y) at `angle` degrees
// anticlockwise, filled with `rgba`.
std::string text_object(std::string_view font, float size, float x, float y, float angle,
                        std::uint32_t rgba, std::string_view string);

}  // namespace zephane::pdf::detail
