/*
 * Runs the identifier rules one by one over short texts and compares the values and reasons they
 * give with those expected, so overlaps between different rules are not settled here. Most tests
 * are tables of rule, category, text and expected findings handed to expect_cases, where an empty
 * list means the rule must stay silent. The telephone test calls run_rule itself because it looks
 * at keys. The last two tests go below the rules, to the value scanner and the check-digit
 * functions they can be built on.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "detect/check_digits.h"
#include "detect/rules.h"
#include "detect/value_scanner.h"
#include "detect_rule_checks.h"

namespace zephane::detect {
namespace {

using testing::expect_cases;
using testing::RuleCase;
using testing::run_rule;

// A wrong check key does not drop an IBAN or a social security number: it is kept under a reason
// that asks for a check. Bank cards, SIRET and SIREN numbers that fail theirs are not reported at
// all.
constexpr const char* iban_valid = "IBAN valide (clé de contrôle vérifiée)";
constexpr const char* iban_unchecked = "Format IBAN (clé de contrôle incorrecte : à vérifier)";
// Also given to a number written without its two-digit key, as in "1 85 05 78 006 084", where
// there is nothing to verify.
constexpr const char* nir_valid = "Format de n° de sécurité sociale";
constexpr const char* nir_unchecked =
    "Format de n° de sécurité sociale (clé incorrecte : à vérifier)";
// One reason serves both lead-in words. Without either of them nine digits are not reported, even
// when their check digit is right.
constexpr const char* siren_reason = "SIREN précédé de « SIREN » ou « RCS »";

// The IBAN key is right when the number, with its first four characters moved to the end and its
// letters turned into numbers (F = 15, R = 27), leaves 1 modulo 97: FR48 ending in 123 does,
// ending in 124 does not. An unknown country code or a French IBAN one character short is dropped
// instead of being marked for checking.
TEST(IdentifierRules, CheckDigitsDecideWhatIsKept) {
  // The social security key is 97 minus the number modulo 97: 1850578006084 leaves 6, so 91 is
  // right and 36 is not. For Corsica 2A counts as 19: 2690519123456 leaves 9, hence 88. Shape
  // matters as well as the sum for cards: "4970 1012 3456 70" passes Luhn but has 14 digits, and
  // "3782 82246 310005" holds the digits of a valid card in the wrong groups, so both are refused.
  const RuleCase cases[] = {
      {find_ibans,
       Category::iban,
       "IBAN : FR48 1234 5678 9012 3456 7890 123.",
       {{"FR48 1234 5678 9012 3456 7890 123", iban_valid}}},
      {find_ibans,
       Category::iban,
       "FR48 1234 5678 9012 3456 7890 124",
       {{"FR48 1234 5678 9012 3456 7890 124", iban_unchecked}}},
      {find_ibans,
       Category::iban,
       "FR48 1234\n5678 9012 3456 7890 124",
       {{"FR48 1234\n5678 9012 3456 7890 124", iban_unchecked}}},
      {find_ibans,
       Category::iban,
       "GB82 WEST 1234 5698 7654 32",
       {{"GB82 WEST 1234 5698 7654 32", iban_valid}}},
      {find_ibans, Category::iban, "FR48 1234 5678 9012 3456 7890 12", {}},
      {find_ibans, Category::iban, "XX48 1234 5678 9012 3456 7890 124", {}},
      {find_social_security_numbers,
       Category::nir,
       "1 85 05 78 006 084 91",
       {{"1 85 05 78 006 084 91", nir_valid}}},
      {find_social_security_numbers,
       Category::nir,
       "1 85 05 78 006 084 36",
       {{"1 85 05 78 006 084 36", nir_unchecked}}},
      {find_social_security_numbers,
       Category::nir,
       "n° 1 85 05 78 006 084",
       {{"1 85 05 78 006 084", nir_valid}}},
      {find_social_security_numbers,
       Category::nir,
       "2 69 05 2A 123 456 88",
       {{"2 69 05 2A 123 456 88", nir_valid}}},
      {find_social_security_numbers,
       Category::nir,
       "2 69 05 2A 123 456 89",
       {{"2 69 05 2A 123 456 89", nir_unchecked}}},
      {find_social_security_numbers,
       Category::nir,
       "2 69 05 2B 123 456",
       {{"2 69 05 2B 123 456", nir_valid}}},
      {find_bank_cards,
       Category::carte_bancaire,
       "Carte 4970 1012 3456 7893 expirant",
       {{"4970 1012 3456 7893", "N° de carte valide (clé de Luhn)"}}},
      {find_bank_cards,
       Category::carte_bancaire,
       "4970-1012-3456-7893",
       {{"4970-1012-3456-7893", "N° de carte valide (clé de Luhn)"}}},
      {find_bank_cards, Category::carte_bancaire, "4970 1012 3456 7890", {}},
      {find_bank_cards, Category::carte_bancaire, "4970 1012 3456 70", {}},
      {find_bank_cards,
       Category::carte_bancaire,
       "4970 1012 3456 5",
       {{"4970 1012 3456 5", "N° de carte valide (clé de Luhn)"}}},
      // Grouped 4-6-5, as American Express numbers are printed.
      {find_bank_cards,
       Category::carte_bancaire,
       "Carte 3782 822463 10005 expirant",
       {{"3782 822463 10005", "N° de carte valide (clé de Luhn)"}}},
      {find_bank_cards,
       Category::carte_bancaire,
       "Amex : 3714-496353-98431.",
       {{"3714-496353-98431", "N° de carte valide (clé de Luhn)"}}},
      {find_bank_cards,
       Category::carte_bancaire,
       "3787\n344936 71000",
       {{"3787\n344936 71000", "N° de carte valide (clé de Luhn)"}}},
      {find_bank_cards, Category::carte_bancaire, "3782 822463 10006", {}},
      {find_bank_cards, Category::carte_bancaire, "3782 82246 310005", {}},
      {find_sirets,
       Category::siret,
       "SIRET 123 456 789 00007",
       {{"123 456 789 00007", "SIRET valide (clé de Luhn)"}}},
      {find_sirets, Category::siret, "123 456 789 00008", {}},
      {find_sirens, Category::siret, "RCS Paris B 123 456 782", {{"123 456 782", siren_reason}}},
      {find_sirens, Category::siret, "siren: 123456782", {{"123456782", siren_reason}}},
      {find_sirens, Category::siret, "SIREN : 123 456 789", {}},
      {find_sirens, Category::siret, "123 456 782", {}},
  };
  expect_cases(cases);
}

TEST(IdentifierRules, FixedShapesAreFoundAsWritten) {
  // Four numbers after "version", "v" or "TV" and spaces, in either case, are read as a version
  // and not as an IP address; a colon in between makes them an address again. Digits of other
  // scripts count in IPv4 addresses, a MAC address may mix colons and hyphens, and the loopback
  // "::1" is left out while "fe80::1" is found.
  const RuleCase cases[] = {
      {find_email_addresses,
       Category::email,
       "Écrire à Jean.Dupont@exemple.fr.",
       {{"Jean.Dupont@exemple.fr", "Format d'adresse e-mail"}}},
      {find_email_addresses, Category::email, "jean@localhost", {}},
      {find_phone_numbers,
       Category::telephone,
       "Tél. : 06 12 34 56 78, fax +33 (0)1 23 45 67 89",
       {{"06 12 34 56 78", "Format de numéro français"},
        {"+33 (0)1 23 45 67 89", "Format de numéro français"}}},
      {find_phone_numbers, Category::telephone, "06 12 34 56 789", {}},
      {find_phone_numbers, Category::telephone, "6 12 34 56 78", {}},
      {find_portalis_numbers,
       Category::identifiant,
       "Portalis : ABCD-E-FGH-1234",
       {{"ABCD-E-FGH-1234", "Numéro Portalis"}}},
      {find_vehicle_plates,
       Category::plaque,
       "véhicule AB-123-CD et AI-123-CD",
       {{"AB-123-CD", "Format d'immatriculation (AA-123-AA)"}}},
      {find_reference_codes,
       Category::identifiant,
       "dossier REF-12-34",
       {{"REF-12-34", "Format de code de référence"}}},
      {find_ipv4_addresses,
       Category::identifiant,
       "10.0.0.1 et serveur 192.168.1.20",
       {{"10.0.0.1", "Adresse IP"}, {"192.168.1.20", "Adresse IP"}}},
      {find_ipv4_addresses, Category::identifiant, "version 10.0.0.1", {}},
      {find_ipv4_addresses, Category::identifiant, "VERSION  10.0.0.1", {}},
      {find_ipv4_addresses,
       Category::identifiant,
       "Version: 10.0.0.1",
       {{"10.0.0.1", "Adresse IP"}}},
      {find_ipv4_addresses, Category::identifiant, "TV 10.0.0.1", {}},
      {find_ipv4_addresses, Category::identifiant, "v 10.0.0.1", {}},
      {find_ipv4_addresses, Category::identifiant, "hôte ١.٢.٣.٤", {{"١.٢.٣.٤", "Adresse IP"}}},
      {find_ipv4_addresses, Category::identifiant, "le 12.02.2024 à 10.30", {}},
      {find_ipv6_addresses,
       Category::identifiant,
       "hôte fe80::1a2b",
       {{"fe80::1a2b", "Adresse IP (IPv6)"}}},
      {find_ipv6_addresses, Category::identifiant, "boucle ::1", {}},
      {find_mac_addresses,
       Category::identifiant,
       "carte 00:1A-2B:3C-4D:5E",
       {{"00:1A-2B:3C-4D:5E", "Adresse MAC"}}},
      {find_mac_addresses,
       Category::identifiant,
       "00-1a-2b-3c-4d-5e",
       {{"00-1a-2b-3c-4d-5e", "Adresse MAC"}}},
      {find_mac_addresses, Category::identifiant, "dossier 2025-1234-56", {}},
      {find_ipv6_addresses, Category::identifiant, "fe80::1", {{"fe80::1", "Adresse IP (IPv6)"}}},
      {find_nationalities,
       Category::nationalite,
       "Nationalité : française",
       {{"française", "Nationalité"}}},
      {find_nationalities,
       Category::nationalite,
       "NATIONALITÉ : ÉQUATORIENNE",
       {{"ÉQUATORIENNE", "Nationalité"}}},
      {find_nationalities, Category::nationalite, "Nationalité : UE", {}},
  };
  expect_cases(cases);
}

TEST(IdentifierRules, EmailLocalPartsTakeLettersOfAnyScriptFromAWordStart) {
  constexpr const char* reason = "Format d'adresse e-mail";
  // The wider alphabet holds for the part before the @ only: the Greek name at example.gr is
  // found, the address with a Cyrillic domain is not. A leading dot is left outside the finding,
  // and a domain without a dot gives none.
  const RuleCase cases[] = {
      {find_email_addresses,
       Category::email,
       "Contact : léa.martin@exemple.fr",
       {{"léa.martin@exemple.fr", reason}}},
      {find_email_addresses, Category::email, "élodie@exemple.fr", {{"élodie@exemple.fr", reason}}},
      {find_email_addresses,
       Category::email,
       "(Gaëlle.Le-Bihan@mairie-quimper.bzh)",
       {{"Gaëlle.Le-Bihan@mairie-quimper.bzh", reason}}},
      {find_email_addresses,
       Category::email,
       "écrire à ÇA.FAIT@EXEMPLE.COM ou à jürgen_ß@beispiel.de",
       {{"ÇA.FAIT@EXEMPLE.COM", reason}, {"jürgen_ß@beispiel.de", reason}}},
      {find_email_addresses,
       Category::email,
       "αλέξης@example.gr, иван@пример.рф",
       {{"αλέξης@example.gr", reason}}},
      {find_email_addresses,
       Category::email,
       "mail:.jean@exemple.fr",
       {{"jean@exemple.fr", reason}}},
      {find_email_addresses, Category::email, "café@", {}},
      {find_email_addresses, Category::email, "noël@exemple", {}},
  };
  expect_cases(cases);
}

// Words such as "de dossier" or "client" may stand between the keyword and the value, and the
// reason quotes the keyword as the text writes it, case and full stop included.
TEST(IdentifierRules, AnnouncedNumbersTakeTheValueAfterTheKeyword) {
  // "RG" is both the start of the value after "Matricule" and a keyword itself, so this rule gives
  // two overlapping findings. A value that is wholly a date is refused, as 12/05/2020 or 1/1/2000,
  // but 1/1/200 and 12/05/2020-A are no dates and are kept.
  const RuleCase cases[] = {
      {find_announced_numbers,
       Category::identifiant,
       "N° de dossier : AB-12345",
       {{"AB-12345", "Numéro annoncé par « N° »"}}},
      {find_announced_numbers,
       Category::identifiant,
       "numéro client 12345.",
       {{"12345", "Numéro annoncé par « numéro »"}}},
      {find_announced_numbers,
       Category::identifiant,
       "Matricule :\nRG 12/34567",
       {{"RG 12/34567", "Numéro annoncé par « Matricule »"},
        {"12/34567", "Numéro annoncé par « RG »"}}},
      {find_announced_numbers, Category::identifiant, "Réf. : 12/05/2020", {}},
      {find_announced_numbers, Category::identifiant, "Réf. : 1/1/2000", {}},
      {find_announced_numbers,
       Category::identifiant,
       "Réf. : 1/1/200",
       {{"1/1/200", "Numéro annoncé par « Réf. »"}}},
      {find_announced_numbers,
       Category::identifiant,
       "Réf. : 12/05/2020-A",
       {{"12/05/2020-A", "Numéro annoncé par « Réf. »"}}},
      {find_announced_numbers, Category::identifiant, "code 12", {}},
  };
  expect_cases(cases);
}

// The prefixes +33 and 0033 and the optional (0) all reduce to the national form with its leading
// 0, so one number keeps one key however it is written.
TEST(IdentifierRules, TelephoneFindingsShareTheNationalKey) {
  const auto findings =
      run_rule(find_phone_numbers, "06 12 34 56 78 / +33 (0)6 12 34 56 78 / 0033 6 12 34 56 78");
  // Asserted first, since the loop below would pass on an empty list.
  ASSERT_EQ(findings.size(), 3u);
  for (const Finding& f : findings) EXPECT_EQ(f.key, "TELEPHONE:0612345678");
}

// scan_value returns the byte offset just past the value, or nothing when no value begins exactly
// at the given position; it does not skip a leading space or bracket.
TEST(ValueScanner, TakesAValueStartingExactlyThere) {
  struct Case {
    std::string text;
    std::optional<std::string> value;
  };
  // Groups parted by spaces are joined while they still belong to the value: letters may lead, as
  // in "AB CD 123", but a trailing word without digits is left out, so "12345 ABCD" ends after
  // 12345. A comma ends the value, a letter stuck to its end, as in "12345é", refuses it, and so
  // does having too few digits, as in "12", or none.
  const Case cases[] = {
      {"12345.", "12345"},
      {"AB12", "AB12"},
      {"12", std::nullopt},
      {"ABCD", std::nullopt},
      {"RG 12/34567", "RG 12/34567"},
      {"2023 00123 45", "2023 00123 45"},
      {"12 mars", std::nullopt},
      {"AB CD 123", "AB CD 123"},
      {"(12345)", std::nullopt},
      {"12345é", std::nullopt},
      {" 12345", std::nullopt},
      {"", std::nullopt},
      {"123 45, suite", "123 45"},
      {"A-1234 »", "A-1234"},
      {"12345 ABCD", "12345"},
      {"RG 12/34, 56", "RG 12/34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::size_t> end = scan_value(c.text, 0);
    // Both must hold a value or neither, so `c.value` is dereferenced below only when it has one.
    ASSERT_EQ(end.has_value(), c.value.has_value());
    if (end) {
      EXPECT_EQ(c.text.substr(0, *end), *c.value);
    }
  }
  // Offsets count bytes: "n" takes one, "°" two and the space one, so the value starts at 4 and
  // ends at 7.
  EXPECT_EQ(scan_value("n° 123", 4), 7u);
  // A start beyond the end of the text gives no value.
  EXPECT_EQ(scan_value("123", 99), std::nullopt);
}

TEST(CheckDigits, LuhnAndAsciiDigits) {
  // Spaces, hyphens and the Arabic-Indic digit are all dropped: only 0 to 9 remain.
  EXPECT_EQ(digits_only("4970 1012-٣"), "49701012");
  // Doubling every second digit from the right, and taking 9 off results above 9, gives a sum of
  // 70, a multiple of 10. With a final 0 in place of the 3 it is 67, and the number fails.
  EXPECT_TRUE(luhn_valid("4970101234567893"));
  EXPECT_FALSE(luhn_valid("4970101234567890"));
  // An empty string would sum to 0, itself a multiple of 10, so it has to be refused separately.
  EXPECT_FALSE(luhn_valid(""));
  // Separators are not skipped here, so a number as written must go through digits_only first.
  EXPECT_FALSE(luhn_valid("4970 1012 3456 7893"));
}

}  // namespace
}  // namespace zephane::detect
