#pragma once

// Quick tests that a fixed pattern's match may begin at a place of a text, run where the
// start places derived from the pattern leave a candidate (text::StartCheck), and the finder
// of the e-mail pattern's places (text::StartFinder). Each reads a few bytes around the place
// and refuses only what its pattern cannot match there: a byte outside ASCII that the
// pattern could take (a Unicode digit for "\d", a Unicode space for "\s", a letter folding
// to "k" or "s") is always let through.

#include <cstddef>
#include <optional>
#include <string_view>

#include "zephane/text/regex.h"

namespace zephane::detect::starts {

// The local part before each "@", the only places where an e-mail address can begin
// (a text::StartFinder).
std::optional<text::Span> email_windows(std::string_view text, std::size_t from);

bool iban_number(std::string_view text, std::size_t at);       // two capitals, two digits
bool nir_number(std::string_view text, std::size_t at);        // sex, year, month, department
bool card_number(std::string_view text, std::size_t at);       // its groups of digits
bool siret_number(std::string_view text, std::size_t at);      // its groups of digits
bool phone_number(std::string_view text, std::size_t at);      // "0", then nine digits
bool street(std::string_view text, std::size_t at);            // a number, a kind of street
bool postcode_city(std::string_view text, std::size_t at);     // five digits and a space
bool numeric_date(std::string_view text, std::size_t at);      // a day, then a separator
bool written_date(std::string_view text, std::size_t at);      // a day, then a space
bool plate_number(std::string_view text, std::size_t at);      // two capitals, a separator
bool initial_caps(std::string_view text, std::size_t at);      // an initial and its full stop
bool firstname_caps(std::string_view text, std::size_t at);    // a listed first name
bool reference_code(std::string_view text, std::size_t at);    // capitals, "-", digits
bool company_form(std::string_view text, std::size_t at);      // a legal form further on
bool ipv4_address(std::string_view text, std::size_t at);      // a number, then "."
bool ipv6_address(std::string_view text, std::size_t at);      // hexadecimal digits, ":"
bool mac_address(std::string_view text, std::size_t at);       // two hexadecimal digits, ":"
bool postcode_nl_city(std::string_view text, std::size_t at);  // five digits, a line break
bool name_function(std::string_view text, std::size_t at);     // a name, a comma, a function

}  // namespace zephane::detect::starts
