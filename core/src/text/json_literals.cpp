/*
 * Appends strings and floats to a buffer as JSON literals. A string is copied in runs, broken only
 * where a byte needs an escape or a replacement. A float is reduced to its shortest digits and a
 * decimal exponent, and that exponent chooses between plain and scientific notation.
 */
#include "zephane/text/json_literals.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "zephane/text/unicode.h"

namespace zephane::text {

namespace {

// Exponents of the first significant digit written without an exponent.
constexpr int kLowestPlainExponent = -6;
constexpr int kHighestPlainExponent = 12;

// The shortest round-trip digits of a finite float and the decimal exponent of the first
// one: 595.28f is {"59528", 2}. A float has at most 9 significant digits.
struct Digits {
  std::array<char, 16> digits{};
  std::size_t count = 0;
  int exponent = 0;
  std::string_view view() const { return {digits.data(), count}; }
};

// The magnitude must be finite and without a sign, since a minus would be stored as a digit; zero
// gives {"0", 0}.
Digits shortest_digits(float magnitude) {
  // The scientific form of the largest float, "3.4028235e+38", has 13 characters.
  std::array<char, 32> buffer{};
  const std::to_chars_result written = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                                     magnitude, std::chars_format::scientific);
  Digits result;
  const char* at = buffer.data();
  for (; at != written.ptr && *at != 'e'; ++at) {
    if (*at != '.') result.digits[result.count++] = *at;
  }
  const char* exponent = at + 1;
  // from_chars takes a minus sign but refuses a plus.
  if (*exponent == '+') ++exponent;
  std::from_chars(exponent, written.ptr, result.exponent);
  return result;
}

void append_plain(std::string& out, const Digits& d) {
  const std::string_view digits = d.view();
  if (d.exponent < 0) {
    out += "0.";
    // 0.00125 is {"125", -3}: two zeros, then the digits.
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out += digits;
    return;
  }
  // Digits before the point: 595.28 splits after 3, while 1500, {"15", 3}, is padded with two
  // zeros and gets ".0".
  const auto integral = static_cast<std::size_t>(d.exponent) + 1;
  if (digits.size() <= integral) {
    out += digits;
    out.append(integral - digits.size(), '0');
    out += ".0";
    return;
  }
  out += digits.substr(0, integral);
  out += '.';
  out += digits.substr(integral);
}

// A lone digit takes no point and the exponent no padding: "1e-7", "2.5e+13".
void append_scientific(std::string& out, const Digits& d) {
  const std::string_view digits = d.view();
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += d.exponent < 0 ? "e-" : "e+";
  std::array<char, 8> buffer{};
  const std::to_chars_result written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::abs(d.exponent));
  out.append(buffer.data(), written.ptr);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes written as they are
  std::size_t at = 0;
  // Copies text[run, at) but leaves `run` alone, so the loop must move it past each byte it
  // replaces.
  const auto flush = [&] { out.append(text, run, at - run); };
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const DecodedChar decoded = decode_at(text, at);
      // A U+FFFD really present in the text takes three bytes; length 1 marks a byte that could
      // not be decoded.
      if (decoded.code_point == 0xFFFD && decoded.length == 1) {
        flush();
        out += "\xEF\xBF\xBD";
        run = at + 1;
      }
      at += decoded.length;
      continue;
    }
    if (byte != '"' && byte != '\\' && byte >= 0x20) {
      ++at;
      continue;
    }
    flush();
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    run = ++at;
  }
  flush();
  out += '"';
}

void append_json_float(std::string& out, float value) {
  // JSON has no literal for NaN or infinity.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // signbit also sees negative zero, which a comparison with 0 would miss: it becomes "-0.0".
  if (std::signbit(value)) out += '-';
  const Digits digits = shortest_digits(std::fabs(value));
  if (digits.exponent >= kLowestPlainExponent && digits.exponent <= kHighestPlainExponent) {
    append_plain(out, digits);
  } else {
    append_scientific(out, digits);
  }
}

}  // namespace zephane::text
