#include "pdf/content_operators.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>

#include "zephane/text/unicode.h"

namespace zephane::pdf::detail {

namespace {

// Past this, the ten-thousandths of a value are not counted in an integer.
constexpr double largest_counted = 1e12;

// `value` in ten-thousandths, rounded half to even as printf's "%.4f" rounds, when `value`
// is one a float holds: its ten-thousandths are then exact in a double. None otherwise.
std::optional<std::int64_t> ten_thousandths(double value) {
  if (std::fabs(value) >= largest_counted ||
      static_cast<double>(static_cast<float>(value)) != value) {
    return std::nullopt;
  }
  const double scaled = value * 10000;
  const double below = std::floor(scaled);
  const double fraction = scaled - below;
  auto count = static_cast<std::int64_t>(below);
  if (fraction > 0.5 || (fraction == 0.5 && count % 2 != 0)) ++count;
  return count;
}

// printf's "%.4f" of `value`, its trailing zeros dropped, at the end of `out`.
void append_fixed(std::string& out, double value) {
  char text[48];
  // printf's "%.4f" to the character, without its cost; it still writes what does not fit.
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 4);
  if (written.ec == std::errc()) {
    *written.ptr = '\0';
  } else {
    std::snprintf(text, sizeof text, "%.4f", value);
  }
  std::string_view digits(text);
  digits = digits.substr(0, digits.find_last_not_of('0') + 1);
  if (digits.back() == '.') digits.remove_suffix(1);
  out += digits;
}

}  // namespace

void append_content_number(std::string& out, double value) {
  if (!std::isfinite(value) || std::fabs(value) < 0.00005) {
    out += '0';
    return;
  }
  // The points of the masks are floats: their digits are written from an integer, which
  // costs a fraction of what the general conversion does, to the same characters.
  const std::optional<std::int64_t> count = ten_thousandths(value);
  if (!count || *count == 0) {
    append_fixed(out, value);
    return;
  }
  if (*count < 0) out += '-';
  const std::uint64_t magnitude =
      *count < 0 ? static_cast<std::uint64_t>(-*count) : static_cast<std::uint64_t>(*count);
  char text[32];
  const std::to_chars_result whole = std::to_chars(text, text + sizeof text, magnitude / 10000);
  out.append(text, whole.ptr);
  std::uint64_t fraction = magnitude % 10000;
  if (fraction == 0) return;
  int digits = 4;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  out += '.';
  const std::to_chars_result part = std::to_chars(text, text + sizeof text, fraction);
  out.append(static_cast<std::size_t>(digits - (part.ptr - text)), '0');
  out.append(text, part.ptr);
}

std::string content_number(double value) {
  std::string out;
  append_content_number(out, value);
  return out;
}

std::string fill_colour_operator(std::uint32_t rgba) {
  const auto channel = [&](int shift) { return content_number(((rgba >> shift) & 0xFF) / 255.0); };
  return channel(0) + " " + channel(8) + " " + channel(16) + " rg\n";
}

std::string windows_1252_literal(std::string_view utf8) {
  std::string out = "(";
  for (const char c : text::encode_windows_1252(utf8)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + ")";
}

std::string glyph_string(std::span<const std::uint16_t> glyphs) {
  std::string out = "<";
  for (const std::uint16_t glyph : glyphs) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", glyph);
    out += hex;
  }
  return out + ">";
}

std::string text_object(std::string_view font, float size, float x, float y, float angle,
                        std::uint32_t rgba, std::string_view string) {
  const double theta = angle * std::numbers::pi / 180;
  const double c = angle != 0 ? std::cos(theta) : 1;
  const double s = angle != 0 ? std::sin(theta) : 0;
  return "q\n" + fill_colour_operator(rgba) + "BT\n/" + std::string(font) + " " +
         content_number(size) + " Tf\n" + content_number(c) + " " + content_number(s) + " " +
         content_number(-s) + " " + content_number(c) + " " + content_number(x) + " " +
         content_number(y) + " Tm\n" + std::string(string) + " Tj\nET\nQ\n";
}

}  // namespace zephane::pdf::detail
