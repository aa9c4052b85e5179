#include "zephane/text/json_literals.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace zephane::text {

namespace {

// Exponents of the first significant digit written without an exponent.
constexpr int kLowestPlainExponent = -6;
constexpr int kHighestPlainExponent = 12;

// The shortest round-trip digits of a finite float and the decimal exponent of the first
// one: 595.28f is {"59528", 2}.
struct Digits {
  std::string digits;
  int exponent = 0;
};

Digits shortest_digits(float magnitude) {
  // The scientific form of the largest float, "3.4028235e+38", has 13 characters.
  std::array<char, 32> buffer{};
  const std::to_chars_result written = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                                     magnitude, std::chars_format::scientific);
  const std::string_view text(buffer.data(), written.ptr);
  const std::size_t e = text.find('e');
  Digits result;
  for (const char c : text.substr(0, e)) {
    if (c != '.') result.digits += c;
  }
  result.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  return result;
}

void append_plain(std::string& out, const Digits& d) {
  if (d.exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out += d.digits;
    return;
  }
  const auto integral = static_cast<std::size_t>(d.exponent) + 1;
  if (d.digits.size() <= integral) {
    out += d.digits;
    out.append(integral - d.digits.size(), '0');
    out += ".0";
    return;
  }
  out.append(d.digits, 0, integral);
  out += '.';
  out.append(d.digits, integral);
}

void append_scientific(std::string& out, const Digits& d) {
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  out += d.exponent < 0 ? "e-" : "e+";
  out += std::to_string(std::abs(d.exponent));
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void append_json_float(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (std::signbit(value)) out += '-';
  const Digits digits = shortest_digits(std::fabs(value));
  if (digits.exponent >= kLowestPlainExponent && digits.exponent <= kHighestPlainExponent) {
    append_plain(out, digits);
  } else {
    append_scientific(out, digits);
  }
}

}  // namespace zephane::text
