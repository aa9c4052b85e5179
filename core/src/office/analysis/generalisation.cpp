#include "zephane/office/generalisation.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "detect/words.h"
#include "zephane/text/regex.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

// The first match of `pattern` in `text`, compiled for this call.
std::optional<text::RegexMatch> first_match(std::string_view pattern, std::string_view text) {
  const auto regex = text::Regex::compile(pattern);
  if (!regex) return std::nullopt;
  auto found = regex->find(text);
  if (!found || !*found) return std::nullopt;
  return std::move(**found);
}

std::optional<std::string> year_or_month(std::string_view text, bool with_month) {
  constexpr std::string_view date_pattern =
      R"(\b(\d{1,2})[/.\-](\d{1,2})[/.\-]((?:19|20)\d{2})\b|\b((?:19|20)\d{2})-(\d{2})-(\d{2})\b|\b((?:19|20)\d{2})\b)";
  const auto match = first_match(date_pattern, text);
  if (!match) return std::nullopt;
  std::optional<std::string_view> year = match->group(text, 3);
  std::optional<std::string_view> month = match->group(text, 2);
  if (!year) {
    year = match->group(text, 4);
    month = match->group(text, 5);
  }
  if (!year) year = match->group(text, 7);
  if (!year) return std::nullopt;
  if (!with_month || !month) return std::string(*year);
  std::string out = text::count_chars(*month) < 2 ? "0" : "";
  return out + std::string(*month) + "/" + std::string(*year);
}

std::optional<std::string> department(std::string_view text) {
  const auto match = first_match(R"(\b([0-9]{5})\b)", text);
  if (!match) return std::nullopt;
  const std::string_view digits = *match->group(text, 1);
  const bool overseas = digits.starts_with("97") || digits.starts_with("98");
  std::string out(digits.substr(0, overseas ? 3 : 2));
  out.resize(5, 'X');
  return out;
}

// An optional sign, digits with an optional fraction after ".", an optional exponent;
// only ASCII, as a user writes a number.
bool is_decimal_number(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

std::optional<std::string> bracket(std::string_view text) {
  std::string number = replace_chars(text, U' ', U'\u00A0', "");
  for (char& c : number) {
    if (c == ',') c = '.';
  }
  if (!is_decimal_number(number)) return std::nullopt;
  std::string_view digits = number;
  if (digits.front() == '+') digits.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (value < 0 || !std::isfinite(value)) return std::nullopt;
  const double low = std::floor(value / 10) * 10;
  // Past this the bracket does not fit a 64-bit count.
  if (low > 9.2e18) return std::nullopt;
  const auto low_bound = static_cast<std::int64_t>(low);
  return std::to_string(low_bound) + "-" + std::to_string(low_bound + 9);
}

std::string initial(std::string_view piece) {
  const text::DecodedChar first = text::decode_at(piece, 0);
  return text::to_upper_full(piece.substr(0, first.length)) + ".";
}

std::optional<std::string> initials(std::string_view text) {
  std::string out;
  for (const detect::Word& piece : detect::split_at_white_space(text)) {
    const std::string_view word = piece.text;
    if (!text::is_letter(text::decode_at(word, 0).code_point)) continue;
    std::string word_initials;
    std::size_t start = 0;
    while (start <= word.size()) {
      const std::size_t dash = std::min(word.find('-', start), word.size());
      if (dash > start) {
        if (!word_initials.empty()) word_initials += "-";
        word_initials += initial(word.substr(start, dash - start));
      }
      start = dash + 1;
    }
    if (!out.empty()) out += " ";
    out += word_initials;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> generalize_cell(std::string_view text, std::string_view rule) {
  const std::string_view trimmed = text::trim_white_space(text);
  if (rule == "annee") return year_or_month(trimmed, false);
  if (rule == "mois") return year_or_month(trimmed, true);
  if (rule == "departement") return department(trimmed);
  if (rule == "tranche") return bracket(trimmed);
  if (rule == "initiales") return initials(trimmed);
  return std::nullopt;
}

std::string replace_chars(std::string_view text, char32_t first, char32_t second,
                          std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedChar c = text::decode_at(text, at);
    if (c.code_point == first || c.code_point == second) {
      out += replacement;
    } else {
      out += text.substr(at, c.length);
    }
    at += c.length;
  }
  return out;
}

}  // namespace zephane::office
