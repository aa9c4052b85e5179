#include "identifier_checks.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

#include "detect/ascii.h"

namespace zephane::detect {

namespace {

constexpr std::string_view iban_valid_reason = "IBAN valide (clé de contrôle vérifiée)";
constexpr std::string_view iban_unchecked_reason =
    "Format IBAN (clé de contrôle incorrecte : à vérifier)";
constexpr std::string_view nir_reason_text = "Format de n° de sécurité sociale";
constexpr std::string_view nir_unchecked_reason =
    "Format de n° de sécurité sociale (clé incorrecte : à vérifier)";

struct IbanLength {
  std::string_view country;
  std::size_t length;
};

// Lengths of the IBANs most often met, used only to keep an IBAN whose key is wrong.
constexpr std::array<IbanLength, 13> known_iban_lengths{{
    {"FR", 27},
    {"MC", 27},
    {"IT", 27},
    {"BE", 16},
    {"DE", 22},
    {"GB", 22},
    {"IE", 22},
    {"ES", 24},
    {"LU", 20},
    {"CH", 21},
    {"NL", 18},
    {"PT", 25},
    {"AT", 20},
}};

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The ASCII letters and digits of `text`, in order.
std::string compact_form(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (is_ascii_digit(c) || is_ascii_letter(c)) out += c;
  }
  return out;
}

std::string upper_form(std::string_view compact) {
  std::string out(compact);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

// ISO 13616: the first four characters moved to the end, letters read as 10 to 35.
bool iban_key_valid(std::string_view upper) {
  const std::string rearranged = std::string(upper.substr(4)) + std::string(upper.substr(0, 4));
  unsigned remainder = 0;
  for (char c : rearranged) {
    if (is_ascii_digit(c)) {
      remainder = (remainder * 10 + static_cast<unsigned>(c - '0')) % 97;
    } else {
      remainder = (remainder * 100 + static_cast<unsigned>(c - 'A' + 10)) % 97;
    }
  }
  return remainder == 1;
}

bool has_known_iban_length(std::string_view compact) {
  const std::string_view country = compact.substr(0, 2);
  for (const IbanLength& known : known_iban_lengths) {
    if (known.country == country) return known.length == compact.size();
  }
  return false;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::optional<std::uint64_t> read_number(std::string_view digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string_view> iban_reason(std::string_view candidate) {
  const std::string compact = compact_form(candidate);
  const std::string upper = upper_form(compact);
  if (upper.size() >= 15 && upper.size() <= 34 && iban_key_valid(upper)) return iban_valid_reason;
  if (has_known_iban_length(compact)) return iban_unchecked_reason;
  return std::nullopt;
}

std::optional<std::string_view> nir_reason(std::string_view candidate) {
  const std::string upper = upper_form(compact_form(candidate));
  if (upper.size() != 13 && upper.size() != 15) return std::nullopt;
  const bool has_key = upper.size() == 15;

  // Corsican départements count as 19 and 18 in the key.
  std::string body = upper.substr(0, 13);
  replace_all(body, "2A", "19");
  replace_all(body, "2B", "18");

  const std::optional<std::uint64_t> number = read_number(body);
  if (!has_key) return number ? std::optional(nir_reason_text) : std::nullopt;
  const std::optional<std::uint64_t> key = read_number(std::string_view(upper).substr(13));
  if (number && key && *key == 97 - *number % 97) return nir_reason_text;
  return nir_unchecked_reason;
}

}  // namespace zephane::detect
