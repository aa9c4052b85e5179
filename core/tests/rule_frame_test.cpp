/*
 * Checks which pieces of a text the rule engine finds, with the normalised key, the reason and the
 * checked flag it gives them. Each table row holds a text and a list of terms; the terms carry
 * both the user's own words and settings such as the profile or the date policy. The row goes
 * through `run_detectors`, and its findings, narrowed by reason for fields and by category for
 * dates, are compared in the engine's order with the expected ones. Two tests stand outside the
 * tables: one runs `detect` to see duplicates resolved, the other calls the date normaliser
 * directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detect/date_policy.h"
#include "zephane/detect/detect.h"

namespace zephane::detect {
namespace {

// Builds an entry in the form the engine reads, key, separator, value. Settings and words to find
// share this form, so the key alone tells them apart.
std::string term(std::string_view key, std::string_view value) {
  return std::string(key) + term_separator + std::string(value);
}

// The part of a finding the tables spell out. Offsets are left out, since `seen` checks them
// against the text.
struct Seen {
  std::string text;
  std::string key;
  std::string reason;
  bool checked;
  friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{" << s.text << " | " << s.key << " | " << s.reason << " | " << s.checked << "}";
}

// The findings of the rule engine whose reason begins with `reason_prefix`.
std::vector<Seen> seen(std::string_view text, const TermsList& terms,
                       std::string_view reason_prefix) {
  // Keeps the engine's order, which the tables rely on, and keeps duplicates.
  std::vector<Seen> out;
  for (const Finding& f : run_detectors(text, terms)) {
    // Offsets count bytes and `end` is exclusive. This runs before the filter, so a wrong offset
    // fails the case even on a finding the prefix would drop.
    EXPECT_EQ(f.text, text.substr(f.start, f.end - f.start));
    // The prefix keeps out what other rules find in the same text, so a row need list only the
    // findings of the rule it is about.
    if (f.reason.starts_with(reason_prefix)) out.push_back({f.text, f.key, f.reason, f.checked});
  }
  return out;
}

// An empty `expected` means that no finding has a reason with this prefix, not that the engine
// found nothing at all. Rows are filled by position, so the order of the members matters.
struct FieldCase {
  const char* name;
  std::string text;
  TermsList terms;
  std::string reason_prefix;
  std::vector<Seen> expected;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldRules : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldRules, TakeTheValueAfterTheWords) {
  const FieldCase& c = GetParam();
  // The order counts and is not always that of the text: in the apostrophe case the instruction
  // number is expected before the écrou number that precedes it.
  EXPECT_EQ(seen(c.text, c.terms, c.reason_prefix), c.expected);
}

// Serves as both the filter and the expected reason, and narrows the rows that use it to this one
// field of the profile.
const std::string rg_reason = "Champ métier (Avocat) : Numéro RG";

// In a "champ" term, the part before the bar names the field and the part after it is the wording
// sought. The key is the name in capitals without accents, then the value in lower case without
// punctuation: "Dossier|n° dossier" on "AB-12345" gives "DOSSIER:ab12345". A user field takes a
// whole date; a profile field refuses "12/03/2024" but takes "12/03/2024-A". "champs_off" is a
// comma-separated list, read in any case, that silences profile fields and leaves a user field of
// the same name working. Typed words match whatever their case or accents, and without a
// recognised key they fall under "AJOUT".
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldRules,
    testing::Values(
        FieldCase{"NoFieldWithoutTerms", "numéro client 12345", {}, "Mon champ", {}},
        FieldCase{"UserField",
                  "numéro client 12345",
                  {term("champ", "Client|client")},
                  "Mon champ",
                  {{"12345", "CLIENT:12345", "Mon champ : Client", true}}},
        FieldCase{"UserFieldWordsInAnyCaseAndSpacing",
                  "N°   Dossier : AB-12345",
                  {term("champ", "Dossier|n° dossier")},
                  "Mon champ",
                  {{"AB-12345", "DOSSIER:ab12345", "Mon champ : Dossier", true}}},
        FieldCase{"UserFieldTakesAWholeDate",
                  "Échéance : 12/03/2024",
                  {term("champ", "Échéance|échéance")},
                  "Mon champ",
                  {{"12/03/2024", "ECHEANCE:12032024", "Mon champ : Échéance", true}}},
        // Words ending or beginning with a non-word character still match.
        FieldCase{"UserWordEndingWithAFullStop",
                  "Réf. : AB-778 et réf.CD-9910",
                  {term("champ", "Référence|Réf.")},
                  "Mon champ",
                  {{"AB-778", "REFERENCE:ab778", "Mon champ : Référence", true},
                   {"CD-9910", "REFERENCE:cd9910", "Mon champ : Référence", true}}},
        FieldCase{"UserWordEndingWithADegreeSign",
                  "Dossier n° 4471-B",
                  {term("champ", "Dossier|dossier n°")},
                  "Mon champ",
                  {{"4471-B", "DOSSIER:4471b", "Mon champ : Dossier", true}}},
        FieldCase{"UserWordBeginningWithASign",
                  "voir #client 99812",
                  {term("champ", "Client|#client")},
                  "Mon champ",
                  {{"99812", "CLIENT:99812", "Mon champ : Client", true}}},
        FieldCase{"UserWordBeginningWithASignRightAfterALetter",
                  "voir x#client 99812",
                  {term("champ", "Client|#client")},
                  "Mon champ",
                  {{"99812", "CLIENT:99812", "Mon champ : Client", true}}},
        FieldCase{"ProfileWordsRightAfterAnApostrophe",
                  "N° d’écrou : 4471B ; numéro de l’instruction 2023-45",
                  {term("profil", "avocat")},
                  "Champ métier",
                  {{"2023-45", "INSTRUCTION:202345", "Champ métier (Avocat) : Numéro d'instruction",
                    true},
                   {"4471B", "ECROU:4471b", "Champ métier (Avocat) : Numéro d'écrou", true}}},
        FieldCase{"UserWordStillNeedsItsBoundaryOnAWordSide",
                  "préf. 12345",
                  {term("champ", "Référence|Réf.")},
                  "Mon champ",
                  {}},
        FieldCase{"ProfileFieldRefusesAWholeDate",
                  "RG : 12/03/2024",
                  {term("profil", "avocat")},
                  rg_reason,
                  {}},
        FieldCase{"ProfileFieldTakesADateWithMore",
                  "RG : 12/03/2024-A",
                  {term("profil", "avocat")},
                  rg_reason,
                  {{"12/03/2024-A", "RG:12032024a", rg_reason, true}}},
        FieldCase{"SwitchedOffProfileField",
                  "RG n° : 21/01234",
                  {term("profil", "avocat"), term("champs_off", "toque, rg")},
                  "Champ métier",
                  {}},
        FieldCase{"SwitchedOffCodeLeavesTheUserField",
                  "RG n° : 21/01234",
                  {term("profil", "avocat"), term("champs_off", "RG"), term("champ", "RG|rg")},
                  "Mon champ",
                  {{"21/01234", "RG:2101234", "Mon champ : RG", true}}},
        FieldCase{"UnknownProfileIsSkipped",
                  "RG : 21/01234",
                  {term("profil", "auto")},
                  "Champ métier",
                  {}},
        FieldCase{"CourtPlaceOncePerProfile",
                  "tribunal judiciaire de Bordeaux",
                  {term("profil", "avocat"), term("profil", "juriste")},
                  "Ville",
                  {{"Bordeaux", "LIEU:bordeaux", "Ville d'une juridiction", true},
                   {"Bordeaux", "LIEU:bordeaux", "Ville d'une juridiction", true}}},
        FieldCase{
            "UserTermsInAnyCase",
            "Dupont, DUPONT et Dûpont ; doctype",
            {term("personne", "  Dupont "), term("doctype", "bail")},
            "Ajouté",
            {{"Dupont", "PERSONNE:dupont", "Ajouté par vous (toutes les occurrences)", true},
             {"DUPONT", "PERSONNE:dupont", "Ajouté par vous (toutes les occurrences)", true},
             {"Dûpont", "PERSONNE:dupont", "Ajouté par vous (toutes les occurrences)", true}}},
        FieldCase{"UserTermWithoutKeyOrWithAnotherKey",
                  "FR76 et Zephyr",
                  {"Zephyr", term("iban", "FR76")},
                  "Ajouté",
                  {{"Zephyr", "AJOUT:zephyr", "Ajouté par vous (toutes les occurrences)", true},
                   {"FR76", "AJOUT:fr76", "Ajouté par vous (toutes les occurrences)", true}}}),
    [](const testing::TestParamInfo<FieldCase>& param_info) { return param_info.param.name; });

TEST(FieldRules, CourtPlaceTwiceResolvesToOne) {
  // With the same text and terms, `run_detectors` returns two equal findings in the table above,
  // one per profile. `detect` adds the step that settles them, so a single one must remain.
  const std::vector<Finding> kept = detect("tribunal judiciaire de Bordeaux",
                                           {term("profil", "avocat"), term("profil", "juriste")});
  // Fatal on purpose, as the next line reads the first element.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].text, "Bordeaux");
}

// `type` comes last with a default, so just the rows about a document type that treats all dates
// need to set it.
struct DateCase {
  const char* name;
  std::string text;
  TermsList terms;
  std::vector<Seen> expected;
  TypeDefaults type = {};
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class DatePolicy : public testing::TestWithParam<DateCase> {};

TEST_P(DatePolicy, SplitsOrTreatsTheDates) {
  std::vector<Seen> dates;
  // Filters by category, not by reason, so a date the user typed is kept beside those found by
  // their format, as the last row needs.
  for (const Finding& f : run_detectors(GetParam().text, GetParam().terms, GetParam().type)) {
    if (f.category == Category::date) dates.push_back({f.text, f.key, f.reason, f.checked});
  }
  EXPECT_EQ(dates, GetParam().expected);
}

// In a "dates" term, N rules birth dates and A the others; j, m and a stand for day, month and
// year. With "N=a;A=jma", "né le 12 mars 1980" yields just "1980". An empty list, "A=", leaves
// dates whole, as does having no such term. Birth dates come out checked; other dates do so under
// the avocat profile or with `dates_all`. Parts are expected day first, even when the text puts
// the month first. The invalid row fails in turn on month 13, day 32, the year 1875, unpadded
// parts and a five-digit year.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatePolicy,
    testing::Values(
        DateCase{"AllPartsKeepsWholeDates",
                 "le 01/3/2024",
                 {},
                 {{"01/3/2024", "DATE:0132024", "Format de date", false}}},
        DateCase{"BirthYearOnly",
                 "né le 12 mars 1980",
                 {term("dates", "N=a;A=jma")},
                 {{"1980", "ANNEE:1980", "Date de naissance — seulement l'année", true}}},
        DateCase{"MonthOnly",
                 "le 01/3/2024",
                 {term("dates", "A=m")},
                 {{"3", "MOIS:03", "Format de date — seulement le mois", false}}},
        DateCase{"DayAndMonthInWords",
                 "le 05 avril 2024",
                 {term("dates", "A=jm")},
                 {{"05", "JOUR:5", "Format de date — seulement le jour", false},
                  {"avril", "MOIS:04", "Format de date — seulement le mois", false}}},
        DateCase{"FirstOfTheMonth",
                 "le 1er mars 2024",
                 {term("dates", "A=j")},
                 {{"1er", "JOUR:1", "Format de date — seulement le jour", false}}},
        DateCase{"NoPartLeavesTheDateWholeUntreated",
                 "Date de naissance : 01/02/1980 ; le 3.4.2020",
                 {term("dates", "A=")},
                 {{"01/02/1980", "DATE:01021980", "Date de naissance", true},
                  {"3.4.2020", "DATE:342020", "Format de date", false}}},
        DateCase{"DatesAllProfileTreatsEveryDateAndItsParts",
                 "le 12/03/2024",
                 {term("profil", "avocat"), term("dates", "A=a")},
                 {{"2024", "ANNEE:2024", "Format de date — seulement l'année", true}}},
        DateCase{"DatesAllDocumentType",
                 "le 12/03/2024",
                 {term("doctype", "decision")},
                 {{"12/03/2024", "DATE:12032024", "Format de date", true}},
                 {.dates_all = true}},
        // Written year first, a date is one under the same policy.
        DateCase{"YearFirstBirthDate",
                 "Date de naissance : 1975-11-04 ; DDN : 1975-11-04",
                 {},
                 {{"1975-11-04", "DATE:19751104", "Date de naissance", true},
                  {"1975-11-04", "DATE:19751104", "Format de date", false}}},
        DateCase{"YearFirstBirthYearOnly",
                 "Née le 1975-11-04",
                 {term("dates", "N=a;A=jma")},
                 {{"1975", "ANNEE:1975", "Date de naissance — seulement l'année", true}}},
        DateCase{"YearFirstDayAndMonth",
                 "le 2024-03-12",
                 {term("dates", "A=jm")},
                 {{"12", "JOUR:12", "Format de date — seulement le jour", false},
                  {"03", "MOIS:03", "Format de date — seulement le mois", false}}},
        DateCase{"YearFirstDatesAllDocumentType",
                 "le 2024-03-12",
                 {term("doctype", "decision")},
                 {{"2024-03-12", "DATE:20240312", "Format de date", true}},
                 {.dates_all = true}},
        DateCase{"YearFirstNeedsAValidMonthAndDay",
                 "2024-13-01 2024-02-32 1875-01-01 2024-1-5 12024-01-01",
                 {},
                 {}},
        DateCase{
            "UserDateIsNeverSplit",
            "signé le 12 mars 2024",
            {term("date", "12 mars 2024"), term("dates", "A=a")},
            {{"12 mars 2024", "DATE:12mars2024", "Ajouté par vous (toutes les occurrences)", true},
             {"2024", "ANNEE:2024", "Format de date — seulement l'année", false}}}),
    [](const testing::TestParamInfo<DateCase>& param_info) { return param_info.param.name; });

// Parts written differently must share one key, so "3" and "03", or "5" and "05", have to meet in
// one form.
TEST(DatePolicy, NormalisedParts) {
  // Days lose the ordinal ending and the leading zero, whereas months below are padded to two
  // digits.
  EXPECT_EQ(normalised_date_part(DatePart::day, "1er"), "1");
  EXPECT_EQ(normalised_date_part(DatePart::day, "05"), "5");
  EXPECT_EQ(normalised_date_part(DatePart::year, "2024"), "2024");
  EXPECT_EQ(normalised_date_part(DatePart::month, "3"), "03");
  EXPECT_EQ(normalised_date_part(DatePart::month, "12"), "12");
  // An abbreviation that is not turned into a number comes back as it was written.
  EXPECT_EQ(normalised_date_part(DatePart::month, "sept"), "sept");
  // Full month names are recognised whatever their capitals and accents, and give the same two
  // digits as a month written in figures.
  EXPECT_EQ(normalised_date_part(DatePart::month, "Février"), "02");
  EXPECT_EQ(normalised_date_part(DatePart::month, "AOÛT"), "08");
}

}  // namespace
}  // namespace zephane::detect
