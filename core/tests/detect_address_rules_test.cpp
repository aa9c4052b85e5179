/*
 * Runs the rules that find street addresses, towns after a postcode, birth places and dates over
 * short French texts and checks what each one reports. Most checks are rows of a table handed to
 * expect_cases: a rule, its category, the text, then the expected findings. Where byte offsets
 * matter, run_rule gives the findings themselves. Each rule runs on its own, so two rules may
 * report the same words, and nothing here settles such overlaps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detect/rules.h"
#include "detect_rule_checks.h"

namespace zephane::detect {
namespace {

using testing::expect_cases;
using testing::RuleCase;
using testing::run_rule;

constexpr const char* street_reason = "Numéro suivi d'un type de voie";
// Which of these two reasons a date gets shows whether a birth lead-in was recognised before it.
constexpr const char* birth_reason = "Date de naissance";
constexpr const char* date_reason = "Format de date";

// An address runs on past a comma, as in ", LYON", but a town followed by a number, as in ", PARIS
// 15", is left out whole. It also takes in the next line when that line starts at once with a
// capitalised name, after \n or \r\n alike. A comma before the line break, a leading space, a
// small letter, a digit or a longer name such as "Résidence Les Pins du Grand Parc" each leave the
// address at its first line.
TEST(AddressRules, StreetAddressesWithTheirContinuations) {
  // An empty list of findings means the rule must report nothing. The full stop that closes a text
  // stays outside the finding, while one followed by a small letter does not end the street: "12
  // rue des Lilas. le 2 mai" is kept entire.
  const RuleCase cases[] = {
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas, LYON.",
       {{"12 rue des Lilas, LYON", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas\nRésidence Les Pins, LYON.",
       {{"12 rue des Lilas\nRésidence Les Pins, LYON", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas\r\nRésidence Les Pins, bât. B",
       {{"12 rue des Lilas\r\nRésidence Les Pins", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "8 rue des Lilas 29000 Quimper\nFait à Quimper, le 2 octobre",
       {{"8 rue des Lilas 29000 Quimper", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "5 rue du Stiff 29200 Brest. Elle était présidée par",
       {{"5 rue du Stiff 29200 Brest", street_reason}}},
      // A full stop after the street's name ends it, before a new sentence or at the line's
      // end; one after an initial or an abbreviation does not.
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas. Page 2, ligne 1 : Madame Claire BERTRAND",
       {{"12 rue des Lilas", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas.\nPage 2, ligne 1 : Madame Claire BERTRAND",
       {{"12 rue des Lilas", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas. \r\nRésidence Les Pins, LYON.",
       {{"12 rue des Lilas", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "3 rue J. Jaurès. Elle",
       {{"3 rue J. Jaurès", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "4 rue du Prof. Calmette. Il",
       {{"4 rue du Prof. Calmette", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "5 av. Foch\nRésidence Les Pins, LYON.",
       {{"5 av. Foch\nRésidence Les Pins, LYON", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas. le 2 mai",
       {{"12 rue des Lilas. le 2 mai", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas,\n29000 Quimper",
       {{"12 rue des Lilas", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas\n Résidence Les Pins, LYON.",
       {{"12 rue des Lilas", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas\nrésidence Les Pins, LYON.",
       {{"12 rue des Lilas", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas\n4e étage, LYON.",
       {{"12 rue des Lilas", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas\nRésidence Les Pins du Grand Parc, LYON.",
       {{"12 rue des Lilas", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "3 bis avenue Victor Hugo 75016 Paris",
       {{"3 bis avenue Victor Hugo 75016 Paris", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "5 av. Foch, SAINT DENIS",
       {{"5 av. Foch, SAINT DENIS", street_reason}}},
      {find_street_addresses,
       Category::adresse,
       "12 rue des Lilas, PARIS 15",
       {{"12 rue des Lilas", street_reason}}},
      {find_postcode_next_line_cities,
       Category::lieu,
       "75001\nPARIS",
       {{"PARIS", "Code postal suivi d'une ville (ligne suivante)"}}},
      {find_postcode_cities,
       Category::lieu,
       "75001 Paris Cedex 08",
       {{"75001 Paris Cedex 08", "Code postal suivi d'une ville"}}},
      {find_postcode_cities,
       Category::lieu,
       "93200 Saint Denis",
       {{"93200 Saint Denis", "Code postal suivi d'une ville"}}},
      {find_postcode_cities,
       Category::lieu,
       "à 17000 La Rochelle depuis",
       {{"17000 La Rochelle", "Code postal suivi d'une ville"}}},
      {find_postcode_cities,
       Category::lieu,
       "01000 Bourg en Bresse CEDEX 3, 59650 Villeneuve d'Ascq en mai",
       {{"01000 Bourg en Bresse CEDEX 3", "Code postal suivi d'une ville"},
        {"59650 Villeneuve d'Ascq", "Code postal suivi d'une ville"}}},
      {find_postcode_cities,
       Category::lieu,
       "F-13100 Aix-en-Provence",
       {{"F-13100 Aix-en-Provence", "Code postal suivi d'une ville"}}},
      {find_birth_places,
       Category::lieu,
       "née à Lyon (69), demeurant",
       {{"Lyon (69)", "Lieu de naissance"}}},
      {find_birth_places,
       Category::lieu,
       "né le 12 mars 1980 à Saint Denis le 3 mai",
       {{"Saint Denis le", "Lieu de naissance"}}},
  };
  // In the town cases above, a postcode on the line before is not part of the finding, whereas one
  // on the same line is, along with an "F-" before it and a CEDEX number after it. Small words
  // inside a name are kept ("Bourg en Bresse"), but those after it are not ("depuis", "en mai").
  expect_cases(cases);
}

// The address and the town overlap here: "75016 Paris" belongs to both findings, one from each
// rule.
TEST(AddressRules, AddressInQuotesIsOneFindingBesideItsPlace) {
  const std::string text = "« 3 bis avenue Victor Hugo 75016 Paris »";
  const auto addresses = run_rule(find_street_addresses, text);
  // Stops the test before addresses[0] is read from an empty list.
  ASSERT_EQ(addresses.size(), 1u);
  // Offsets count bytes, and « takes two in UTF-8, so they are looked up in the text rather than
  // written as numbers.
  EXPECT_EQ(addresses[0].start, text.find("3 bis"));
  // Only a lower bound: the finding must reach the end of "Paris" (5 bytes), and what may follow
  // it is left open.
  EXPECT_GE(addresses[0].end, text.find("Paris") + 5);
  const auto places = run_rule(find_postcode_cities, text);
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].text, "75016 Paris");
}

// In these cases the flag after the reason is true with the birth reason and false with the plain
// one. The lead-in's spelling counts: "Date de naissance :" is recognised, but the same words with
// no space before the colon are not.
TEST(DateRules, BirthLeadInDecidesTheReasonAndTreatment) {
  // Days and months are checked by range, not against the calendar: 31/02/2020 is reported and
  // 01/13/2020 is not. Single digits pass, as in 4-5-2021, so 1/1/20 fails on its two-digit year.
  // The sixty dots show that a leader does not use up the 30 bytes in which the lead-in is sought.
  const RuleCase cases[] = {
      {find_dates,
       Category::date,
       "Date de naissance : 01/02/1980",
       {{"01/02/1980", birth_reason, true}}},
      {find_dates,
       Category::date,
       "Date de naissance: 01/02/1980",
       {{"01/02/1980", date_reason, false}}},
      {find_dates,
       Category::date,
       "née le 1er janvier 1980",
       {{"1er janvier 1980", birth_reason, true}}},
      {find_dates, Category::date, "Né le 01.02.1980", {{"01.02.1980", birth_reason, true}}},
      // A form's dot leader between the lead-in and the date, however long.
      {find_dates,
       Category::date,
       "Né(e) le " + std::string(60, '.') + " 14/03/1990",
       {{"14/03/1990", birth_reason, true}}},
      {find_dates,
       Category::date,
       "Date de naissance . . . . . . . . . . . . . . . . 14/03/1990",
       {{"14/03/1990", birth_reason, true}}},
      // An ellipsis is no leader.
      {find_dates, Category::date, "Né le... 14/03/1990", {{"14/03/1990", date_reason, false}}},
      {find_dates, Category::date, "le 31/02/2020", {{"31/02/2020", date_reason, false}}},
      {find_dates, Category::date, "1/1/20 et 01/13/2020", {}},
      // Numeric dates come first, then dates in words.
      {find_dates,
       Category::date,
       "le 3 MAI 2021 puis le 4-5-2021",
       {{"4-5-2021", date_reason, false}, {"3 MAI 2021", date_reason, false}}},
      // The lead-in is read on the 30 bytes before the date, as a text of its own.
      {find_dates,
       Category::date,
       "Anée" + std::string(26, ' ') + "01/02/1980",
       {{"01/02/1980", birth_reason, true}}},
      {find_dates,
       Category::date,
       "Anée" + std::string(25, ' ') + "01/02/1980",
       {{"01/02/1980", date_reason, false}}},
      {find_dates,
       Category::date,
       "énée" + std::string(25, ' ') + "01/02/1980",
       {{"01/02/1980", birth_reason, true}}},
  };
  // The last three cases turn on single bytes, é counting for two. "Anée" and 26 spaces make 31
  // bytes, so the 30 read begin at "née", a birth lead-in. With 25 spaces the A is read too, and
  // "née" is only the end of a word. "énée" and 25 spaces make 31 again: the cut falls inside the
  // first é, and "née" is still recognised.
  expect_cases(cases);
}

}  // namespace
}  // namespace zephane::detect
