#pragma once

// Quick tests that a fixed pattern's match may begin at a place of a text, run where the
// start places derived from the pattern leave a candidate (text::StartCheck), and the finder
// of the e-mail pattern's places (text::StartFinder). Each reads a few bytes around the place
// and refuses only what its pattern cannot match there: a byte outside ASCII that the
// pattern could take (a Unicode digit for "\d", a Unicode space for "\s", a letter folding
// to "k" or "s") is always let through. Where a check follows a list of words of its
// pattern, it reads the very piece of the pattern (pattern_pieces.h).
//
// Beside each check, the texts its pattern must find whole through it: one for each
// alternative of the pattern and each way through the check. The start checks' test walks
// them through the search as the rules run it, so a pattern changed without its check fails
// there.

#include <cstddef>
#include <optional>
#include <string_view>

#include "zephane/text/regex.h"

namespace zephane::detect::starts {

// DetectionRegexes::email_address: the local part before each "@", the only places where an
// address can begin (a text::StartFinder).
std::optional<text::Span> email_windows(std::string_view text, std::size_t from);
inline constexpr std::string_view email_address_texts[] = {
    "jean.dupont@exemple.fr", "A_b%c+d-e9@x-y.fr",     "\u017Fam@x.fr",    "\u212Aim@x.fr",
    "JEAN@EXEMPLE.COM",       "léa.martin@exemple.fr", "élodie@exemple.fr"};

// DetectionRegexes::iban_number: two capitals, two digits.
bool iban_number(std::string_view text, std::size_t at);
inline constexpr std::string_view iban_number_texts[] = {
    "FR7630006000011234567890189",  "FR76 3000 6000 0112 3456 7890 189",
    "DE89 3704\n0044 0532 0130 00", "GB29 NWBK 6016 1331 9268 19",
    "FR76 \n3000 6000 01A",         "FR76\u00A03000\u00A06000\u202F0112 3456 7890 189"};

// DetectionRegexes::nir_number: sex, year, month, department.
bool nir_number(std::string_view text, std::size_t at);
inline constexpr std::string_view nir_number_texts[] = {
    "185057800608436",        "2 69 05 2A 123 456",
    "1 85 12 2B 006 084 36",  "2 84 99 75 123 456",
    "1\n85 05 78 006 084 36", "1 85 05 \r\n78 006 084",
    "18505\n2A006084 \n36",   "2\u00A069\u00A005\u00A02A\u202F123\u2007456"};

// DetectionRegexes::card_number: its groups of digits, 4-4-4 and the rest, or 4-6-5.
bool card_number(std::string_view text, std::size_t at);
inline constexpr std::string_view card_number_texts[] = {"4970101234567893",
                                                         "4970 1012 3456 7893",
                                                         "4970-1012-3456-7893",
                                                         "4970\n1012 3456 789",
                                                         "4970 1012 3456 1234567",
                                                         "4970 \r\n1012-3456 \n7",
                                                         "4970\u00A01012\u202F3456\u20077893",
                                                         "3782 822463 10005",
                                                         "3714-496353\n98431",
                                                         "378734493671000"};

// DetectionRegexes::siret_number: its groups of digits.
bool siret_number(std::string_view text, std::size_t at);
inline constexpr std::string_view siret_number_texts[] = {
    "44306184100047", "443 061 841 00047", "443\n061 841 00047", "443 \r\n061\r\n841 00047",
    "443\u00A0061\u202F841\u200700047"};

// DetectionRegexes::phone_number: "0", then nine digits.
bool phone_number(std::string_view text, std::size_t at);
inline constexpr std::string_view phone_number_texts[] = {"06 12 34 56 78",
                                                          "0612345678",
                                                          "06.12.34.56.78",
                                                          "06-12-34-56-78",
                                                          "06 12 34\n56 78",
                                                          "06 \r\n12\r\n34 56 78",
                                                          "+33 6 12 34 56 78",
                                                          "+33612345678",
                                                          "0033 (0)6 12 34 56 78",
                                                          "+33.(0).6.12.34.56.78",
                                                          "+33-6-12-34-56-78",
                                                          "0033\u00A06 12 34 56 78",
                                                          "06\u00A041\u00A027\u00A093\u00A058",
                                                          "06\u202F41\u202F27 93\u200758"};

// DetectionRegexes::street: a number, then what pieces::street_after_number allows.
bool street(std::string_view text, std::size_t at);
inline constexpr std::string_view street_texts[] = {
    "1 rue des Lilas",        "1234 avenue Foch",
    "3bis rue Pasteur",       "3 bis rue Pasteur",
    "5 TER quai Branly",      "7b rue Zola",
    "7 B impasse Zola",       "12, rue Hoche",
    "12,  lieu-dit Les Bois", "4 av. Foch",
    "4 bd. Voltaire",         "8 allée Verte",
    "8 ALLÉE Verte",          "9 résidence du Parc",
    "12\u00A0rue des Lilas",  "3\u202Fbis\u00A0avenue Foch"};

// DetectionRegexes::postcode_city: five digits and a space.
bool postcode_city(std::string_view text, std::size_t at);
inline constexpr std::string_view postcode_city_texts[] = {"75001 Paris",
                                                           "F-75001 Paris",
                                                           "75001  Paris",
                                                           "69001 Lyon CEDEX 02",
                                                           "13001 Marseille",
                                                           "75001\u00A0Paris",
                                                           "69001\u202FLyon\u00A0CEDEX\u00A002",
                                                           "75001 Łódź"};

// DetectionRegexes::numeric_date: a day, then a separator.
bool numeric_date(std::string_view text, std::size_t at);
inline constexpr std::string_view numeric_date_texts[] = {"1/1/2020", "01/01/2020", "31.12.1999",
                                                          "05-03-2024"};

// DetectionRegexes::written_date: a day, then a space.
bool written_date(std::string_view text, std::size_t at);
inline constexpr std::string_view written_date_texts[] = {
    "1er mars 2024", "1ER MARS 2024",    "3 avril 2024",
    "03  août 2024", "31 décembre 1999", "3\u00A0avril\u202F2024"};

// DetectionRegexes::iso_date: the century, two digits, a hyphen.
bool iso_date(std::string_view text, std::size_t at);
inline constexpr std::string_view iso_date_texts[] = {"1975-11-04", "2024-12-31", "2001-01-09"};

// DetectionRegexes::plate_number: two capitals, a separator.
bool plate_number(std::string_view text, std::size_t at);
inline constexpr std::string_view plate_number_texts[] = {"AB-123-CD", "AB 123 CD", "ZZ-999 HH",
                                                          "AB\u00A0123\u202FCD"};

// DetectionRegexes::initial_caps: an initial and its full stop.
bool initial_caps(std::string_view text, std::size_t at);
inline constexpr std::string_view initial_caps_texts[] = {
    "J. DUPONT",     " J. DUPONT",     "\tJ. DUPONT",     "(J. DUPONT",     "\u00A0É. MARTIN",
    " J.-P. DUPONT", "\nÉ.-À. MARTIN", " J.\u00A0DUPONT", "J. ŁUKASZEWICZ", "(É. D'ALMEIDA"};

// DetectionRegexes::firstname_caps: a listed first name.
bool firstname_caps(std::string_view text, std::size_t at);
inline constexpr std::string_view firstname_caps_texts[] = {"Jean DUPONT",
                                                            "Jean-Pierre DUPONT",
                                                            "Marie Claire MARTIN",
                                                            "Marie\nCURIE",
                                                            "Élodie  MARTIN",
                                                            "Jean\r\n DUPONT-MOREL",
                                                            "Anne-Marie Louise  \n LEROY",
                                                            "Jean\u00A0DUPONT",
                                                            "Marie\u202FClaire\u2007MARTIN",
                                                            "Jean ŽIVKOVIĆ",
                                                            "Éric N'GUYEN"};

// DetectionRegexes::reference_code: capitals, "-", digits.
bool reference_code(std::string_view text, std::size_t at);
inline constexpr std::string_view reference_code_texts[] = {"REF-12-34", "X-12-345-67",
                                                            "ABCDE-12-34", "AB-2023-0001"};

// DetectionRegexes::company_form: a legal form of pieces::legal_forms_after_name or
// pieces::legal_forms_before_name further on.
bool company_form(std::string_view text, std::size_t at);
inline constexpr std::string_view company_form_texts[] = {
    "DURAND SA",           "SANOFI PASTEUR SA", "L'OREAL SA",        "L’OREAL SE",
    "BNP&CO SCA",          "A1 B2 C3 DÉ SARL",  "DURAND-MARTIN SAS", "SARL DURAND",
    "EURL MARTIN ET FILS", "GIE ALPHA",         "DURAND\u00A0SA",    "SARL\u202FDURAND\u00A0FRÈRES",
    "ŁÓDŹ TRANS SA"};

// DetectionRegexes::ipv4_address: a number, then ".".
bool ipv4_address(std::string_view text, std::size_t at);
inline constexpr std::string_view ipv4_address_texts[] = {"192.168.1.1", "10.0.0.1",
                                                          "255.255.255.255"};

// DetectionRegexes::ipv6_address: hexadecimal digits, ":".
bool ipv6_address(std::string_view text, std::size_t at);
inline constexpr std::string_view ipv6_address_texts[] = {
    "2001:0db8:85a3:0000:0000:8a2e:0370:7334", "fe80::1", "FE80::1:2", "2001:db8::ff00:42:8329"};

// DetectionRegexes::mac_address: two hexadecimal digits, ":".
bool mac_address(std::string_view text, std::size_t at);
inline constexpr std::string_view mac_address_texts[] = {"00:1A:2B:3C:4D:5E", "00-1a-2b-3c-4d-5e",
                                                         "00:1A-2B:3C-4D:5E"};

// DetectionRegexes::postcode_nl_city: five digits, a line break.
bool postcode_nl_city(std::string_view text, std::size_t at);
inline constexpr std::string_view postcode_nl_city_texts[] = {
    "75001\nPARIS", "75001 \nPARIS", "75001\r\nLYON", "75001  \r\n  SAINT-DENIS",
    "75001\u00A0\nPARIS"};

// DetectionRegexes::name_function: a name, a comma, then what pieces::function_words allows.
bool name_function(std::string_view text, std::size_t at);
inline constexpr std::string_view name_function_texts[] = {"Jean DURAND, juge",
                                                           "Élodie DUPONT, greffière",
                                                           "Marie-Claire MARTIN , présidente",
                                                           "Paul LEROY,vice-président",
                                                           "Anne D'ARC, Première conseillère",
                                                           "Luc L’HOMME, substitut",
                                                           "Jean DURAND, procureure",
                                                           "Jean DURAND, avocat",
                                                           "Jean DURAND, experte",
                                                           "Jean DURAND, huissier",
                                                           "Jean DURAND, commissaire de justice",
                                                           "Jean DURAND, notaire",
                                                           "Jean DURAND, médiatrice",
                                                           "Jean DURAND, directeur",
                                                           "Jean DURAND, directrice",
                                                           "Jean DURAND, GÉRANTE",
                                                           "Jean DURAND, assesseur",
                                                           "Jean DURAND, premier vice-président",
                                                           "Jean\u00A0DURAND\u202F,\u00A0juge",
                                                           "Íñigo ZABALA, juge"};

// DetectionRegexes::birth_lead_in, tried on the bytes before each date: what every match
// holds, its pattern being anchored at the end of the window, is a last space or ":" and the
// "n" of "né" or "naissance" (no other character matches "n" caselessly). Most windows fail
// this. The texts are lead-ins that make the date after them a birth date.
bool may_end_with_birth_lead_in(std::string_view window);
inline constexpr std::string_view birth_lead_in_texts[] = {
    "né le ",       "Née le ",       "nee du ", "Date de naissance : ",
    "naissance :",  "né(e) le ",     "NÉE ",    "naissance\u00A0:\u00A0",
    "née le\u202F", "Naissance du  "};

// DetectionRegexes::comma_continuation, tried after a street address that ends at `end`: the
// text from the comma there up to the first character that cannot belong to the city's words
// (that character included, with the "\n" of a "\r\n"). Searching that piece alone gives
// the pattern's result, and keeps a long text from being searched again after every address;
// empty when no comma stands at `end`.
std::string_view city_continuation_window(std::string_view text, std::size_t end);
// What may follow a street address, and the city that joins it.
struct CityContinuation {
  std::string_view after_street;
  std::string_view city;
};
inline constexpr CityContinuation city_continuation_texts[] = {
    {", LYON.", ", LYON"},
    {",SAINT-ÉTIENNE\r\n", ",SAINT-ÉTIENNE"},
    {",  L’ÎLE-D'YEU;", ",  L’ÎLE-D'YEU"},
    {", AIX-EN-PROVENCE,", ", AIX-EN-PROVENCE"},
    {",\u00A0SAINT\u202FDENIS", ",\u00A0SAINT\u202FDENIS"},
    {", ŁÓDŹ\n", ", ŁÓDŹ"}};

}  // namespace zephane::detect::starts
