#include "pdf/content_operators.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "zephane/text/unicode.h"

namespace zephane::pdf::detail {

std::string content_number(double value) {
  if (!std::isfinite(value) || std::fabs(value) < 0.00005) return "0";
  char text[48];
  // printf's "%.4f" to the character, without its cost; it still writes what does not fit.
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 4);
  if (written.ec == std::errc()) {
    *written.ptr = '\0';
  } else {
    std::snprintf(text, sizeof text, "%.4f", value);
  }
  std::string out(text);
  out.erase(out.find_last_not_of('0') + 1);
  if (out.back() == '.') out.pop_back();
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
