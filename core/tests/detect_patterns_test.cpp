/*
 * Checks the word lists and regexes that detection runs on, from list sizes up to whole rules. A
 * table of subjects pins what the patterns find, and further tests prove that the shortcuts
 * deciding where a search begins lose no text. Those tests compare a search through learned start
 * places with a known answer or with a search that tries each position. The regexes come from one
 * detection_regexes() object reached through member pointers, and learn_start_places() is called
 * on a pattern before its shortcut is tried. A search result has two levels, whether the search
 * ran and whether it matched, and the helpers check them in that order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "detect/detection_regexes.h"
#include "detect/pattern_starts.h"
#include "detect/rules.h"
#include "detect/word_lists.h"
#include "test_files.h"
#include "zephane/detect/detect.h"
#include "zephane/text/folding.h"

namespace zephane::detect {
namespace {

// The sizes are pinned, so a word added to or dropped from one of these lists needs its count
// changed here too. This also catches an entry lost by accident while a list is edited.
TEST(WordLists, HoldEveryEntry) {
  EXPECT_EQ(first_names().size(), 247u);
  EXPECT_EQ(role_words().size(), 58u);
  EXPECT_EQ(capitals_stop_list().size(), 90u);
  EXPECT_EQ(company_context_words().size(), 29u);
  EXPECT_EQ(legal_vocabulary().size(), 88u);
}

// Folding a stored word must give back the same word. A new entry typed with a capital, for
// instance, would come out of fold_text changed and fail here.
TEST(WordLists, FoldedListsAreStoredFolded) {
  for (const auto list : {role_words(), company_context_words(), legal_vocabulary()}) {
    for (std::string_view word : list) EXPECT_EQ(text::fold_text(word), word);
  }
}

// The capitals stop list compares exactly, so "SARL" is on it and "Sarl" is not. The role, company
// context and legal lists accept capitals, and the legal one takes the curly apostrophe of
// "PRUD’HOMMES" as well.
TEST(WordLists, ComparisonsFollowEachList) {
  EXPECT_TRUE(is_stop_capitals("SARL"));
  EXPECT_FALSE(is_stop_capitals("Sarl"));
  EXPECT_TRUE(is_company_context_word("Représentée"));
  EXPECT_TRUE(is_company_context_word("représenté"));
  EXPECT_TRUE(is_role_word("Président"));
  EXPECT_TRUE(is_legal_vocabulary("PRUD’HOMMES"));
  EXPECT_FALSE(is_legal_vocabulary("Paris"));
  // Capitals without the accent are enough for this lookup. The firstname_caps pattern is
  // stricter: in the table below it finds "Éric DUPONT" and refuses "Eric DUPONT".
  EXPECT_TRUE(is_first_name_folded("ERIC"));
  EXPECT_FALSE(is_first_name_folded("Dupont"));
}

using Pattern = text::Regex DetectionRegexes::*;

// One row of the table: a pattern named by its member pointer, a subject, and the expected result.
// Group 0 stands for the whole match, so rows that leave the group out compare the complete
// matched text.
struct PatternCase {
  Pattern pattern;
  std::string subject;
  std::optional<std::string> found;  // the first match (or its group), none when absent
  std::size_t group = 0;
};

// Reduces a search to the one string a row expects. A search that fails to run is recorded as a
// test failure before the function returns nothing, so it cannot pass for a row that expects no
// match. A group that took no part in the match also gives nothing.
std::optional<std::string> first_match(const PatternCase& c) {
  const text::Regex& regex = detection_regexes().*c.pattern;
  const auto match = regex.find(c.subject);
  EXPECT_TRUE(match.has_value());
  // The outer result must be tested before the inner one is read; both cases end in nothing, but
  // the first has already been reported above.
  if (!match || !*match) return std::nullopt;
  if (c.group == 0) return std::string((*match)->text(c.subject));
  const auto group = (*match)->group(c.subject, c.group);
  return group ? std::optional(std::string(*group)) : std::nullopt;
}

TEST(DetectionRegexes, MatchTheirShapes) {
  using R = DetectionRegexes;
  const PatternCase cases[] = {
      {&R::phone_number, "+33 (0)6 12 34 56 78", "+33 (0)6 12 34 56 78"},
      {&R::phone_number, "0033 6 12 34 56 78", "0033 6 12 34 56 78"},
      {&R::phone_number, "06.12.34.56.78", "06.12.34.56.78"},
      {&R::phone_number, "06-12-34-56-78", "06-12-34-56-78"},
      {&R::phone_number, "0612345678", "0612345678"},
      {&R::phone_number, "+33612345678", "+33612345678"},
      {&R::phone_number, "06 12 34\n56 78", "06 12 34\n56 78"},
      {&R::phone_number, "6 12 34 56 78", std::nullopt},
      {&R::iban_number, "FR48 1234 5678 9012 3456 7890 123", "FR48 1234 5678 9012 3456 7890 123"},
      {&R::iban_number, "fr48 1234 5678 9012 3456 7890 123", std::nullopt},
      {&R::nir_number, "2 69 05 2A 123 456", "2 69 05 2A 123 456"},
      {&R::nir_number, "185057800608436", "185057800608436"},
      {&R::plate_number, "AB-123-CD", "AB-123-CD"},
      {&R::plate_number, "AB 123 CD", "AB 123 CD"},
      {&R::plate_number, "AI-123-CD", std::nullopt},
      {&R::plate_number, "AB-123-CO", std::nullopt},
      {&R::plate_number, "UB-123-CD", std::nullopt},
      {&R::plate_number, "ab-123-cd", std::nullopt},
      {&R::plate_number, "AB123CD", std::nullopt},
      {&R::reference_code, "REF-12-34", "REF-12-34"},
      {&R::reference_code, "AB-2023-0001", "AB-2023-0001"},
      {&R::reference_code, "X-12-345-67", "X-12-345-67"},
      {&R::reference_code, "ABCDEF-12-34", std::nullopt},
      {&R::reference_code, "A-1-22", std::nullopt},
      {&R::ipv4_address, "256.1.1.1", std::nullopt},
      {&R::ipv4_address, "1.2.3.4.5", "1.2.3.4"},
      {&R::ipv6_address, "fe80::1", "fe80::1"},
      {&R::ipv6_address, "2001:0db8:85a3:0000:0000:8a2e:0370:7334",
       "2001:0db8:85a3:0000:0000:8a2e:0370:7334"},
      {&R::ipv6_address, "::1", std::nullopt},
      {&R::ipv6_address, "2001:db8::", std::nullopt},
      {&R::mac_address, "00:1A-2B:3C-4D:5E", "00:1A-2B:3C-4D:5E"},
      {&R::nationality, "Nationalité : française", "française", 1},
      {&R::nationality, "nationalite: FRANÇAISE", "FRANÇAISE", 1},
      {&R::nationality, "Nationalité : UE", std::nullopt},
      {&R::portalis_number, "Portalis :\nABCD-E-FGH-1234", "ABCD-E-FGH-1234", 1},
      {&R::firstname_caps, "Jean-Pierre DUPONT", "Jean-Pierre DUPONT"},
      {&R::firstname_caps, "Marie Claire MARTIN", "Marie Claire MARTIN"},
      {&R::firstname_caps, "Éric DUPONT", "Éric DUPONT"},
      {&R::firstname_caps, "Eric DUPONT", std::nullopt},
      {&R::comma_continuation, ", PARIS 15", std::nullopt},
      {&R::comma_continuation, ", SAINT DENIS\n", "SAINT DENIS", 1},
      {&R::numeric_date, "le 31/02/2020", "31/02/2020"},
      {&R::numeric_date, "1/1/20", std::nullopt},
      {&R::numeric_date, "01/13/2020", std::nullopt},
      {&R::written_date, "1er Août 2021", "1er Août 2021"},
      {&R::iso_date, "le 1975-11-04.", "1975-11-04"},
      {&R::iso_date, "2024-00-12 2024-12-00 2024-12-31", "2024-12-31"},
      {&R::birth_lead_in, "Née le ", "Née le "},
      {&R::birth_lead_in, "naissance: ", std::nullopt},
      {&R::birth_lead_in, "née le 3 mai", std::nullopt},
      {&R::street, "3 bis avenue Victor Hugo 75016 Paris", "3 bis avenue Victor Hugo 75016 Paris"},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.subject);
    EXPECT_EQ(first_match(c), c.found);
  }
}

// Each start check holds beside it the texts its pattern must find through it, one for each
// alternative: each is found whole, by the search as the rules run it (over a text that many
// patterns share) and alone.
TEST(DetectionRegexes, StartChecksLetTheirPatternsTextsThrough) {
  using R = DetectionRegexes;
  // The texts are a view of arrays declared beside the start checks, so a text added there is
  // tried here without a change to this test.
  struct Checked {
    Pattern pattern;
    std::span<const std::string_view> texts;
  };
  // A row must pair a pattern with the texts of its own start check. A pattern given a new start
  // check needs a row here, since the loop below sees nothing but this table.
  const Checked checked[] = {
      {&R::email_address, starts::email_address_texts},
      {&R::iban_number, starts::iban_number_texts},
      {&R::nir_number, starts::nir_number_texts},
      {&R::card_number, starts::card_number_texts},
      {&R::siret_number, starts::siret_number_texts},
      {&R::phone_number, starts::phone_number_texts},
      {&R::street, starts::street_texts},
      {&R::postcode_city, starts::postcode_city_texts},
      {&R::numeric_date, starts::numeric_date_texts},
      {&R::written_date, starts::written_date_texts},
      {&R::iso_date, starts::iso_date_texts},
      {&R::plate_number, starts::plate_number_texts},
      {&R::initial_caps, starts::initial_caps_texts},
      {&R::firstname_caps, starts::firstname_caps_texts},
      {&R::reference_code, starts::reference_code_texts},
      {&R::company_form, starts::company_form_texts},
      {&R::ipv4_address, starts::ipv4_address_texts},
      {&R::ipv6_address, starts::ipv6_address_texts},
      {&R::mac_address, starts::mac_address_texts},
      {&R::postcode_nl_city, starts::postcode_nl_city_texts},
      {&R::name_function, starts::name_function_texts},
  };
  for (const Checked& c : checked) {
    const text::Regex& regex = detection_regexes().*c.pattern;
    // Learned before the first find, so that the searches below already run with the start places
    // in hand.
    regex.learn_start_places();
    for (const std::string_view text : c.texts) {
      SCOPED_TRACE(text);
      // The two passes make the same find call on the same text. What differs is whether a
      // SearchedText for that text is alive while the search runs.
      for (const bool shared : {false, true}) {
        // The optional lets the shared text be built in the second pass alone and still live until
        // find has returned. Declared inside the if, it would be gone before the search.
        std::optional<text::SearchedText> searched;
        if (shared) searched.emplace(text);
        const auto found = regex.find(text);
        ASSERT_TRUE(found.has_value());
        ASSERT_TRUE(found->has_value());
        // The span must cover the text from 0 to its size, so a match that begins late or stops
        // early fails even though something was found.
        EXPECT_EQ((*found)->whole, (text::Span{0, text.size()}));
      }
    }
  }
}

// The tests tried before the birth lead-in and the city continuation let their texts
// through, as the date and street rules run them.
TEST(DetectionRegexes, PreTestsLetTheirPatternsTextsThrough) {
  // The pre-test is not called directly but through find_dates. The same date follows each
  // lead-in, so the reason on the finding is what shows that the lead-in was recognised.
  for (const std::string_view lead_in : starts::birth_lead_in_texts) {
    SCOPED_TRACE(lead_in);
    const std::string text = std::string(lead_in) + "01/02/1980";
    std::vector<Finding> findings;
    ASSERT_TRUE(find_dates(text, findings).has_value());
    ASSERT_EQ(findings.size(), 1u);
    // Finding the date is not enough: a lead-in refused by its pre-test could still leave a
    // finding for the bare date, with another reason.
    EXPECT_EQ(findings[0].reason, "Date de naissance");
  }
  // after_street is what follows the street in the text, and city is the part of it that the
  // finding must take in. Both are appended to the same street, so a finding that stops after
  // "Lilas" fails wherever a city is expected.
  for (const starts::CityContinuation& c : starts::city_continuation_texts) {
    SCOPED_TRACE(c.after_street);
    const std::string street = "12 rue des Lilas";
    std::vector<Finding> findings;
    ASSERT_TRUE(find_street_addresses(street + std::string(c.after_street), findings).has_value());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].text, street + std::string(c.city));
  }
}

std::string read_fixture(const std::string& name) {
  return test_files::read_file(std::string(ZEPHANE_FIXTURES) + "/detect/" + name);
}

// The places where the patterns start their search are derived from the patterns and
// narrowed by their start checks; searching only there finds every match that trying each
// position finds, over whole documents and over texts that pack the patterns' own words,
// digits and separators together. Every pattern of DetectionRegexes is tried: the list
// fixed_rule_patterns gives cannot leave one out.
TEST(DetectionRegexes, StartPlacesLoseNoMatch) {
  // Holds 1007 texts in the end: five documents, two packed strings, 400 mixed draws and 600
  // number draws. They are all built before the pattern loop, so the patterns are compared on the
  // same set.
  std::vector<std::string> texts;
  for (const char* name :
       {"bail", "contrat_travail", "courrier_medical", "jugement", "lettre_avocat"}) {
    texts.push_back(read_fixture(std::string(name) + ".txt"));
  }
  texts.push_back(
      ",SAINT-DENIS\nMme Élodie DUPONT, juge ; M. J.-P. MARTIN née KHELIFI à Lyon (69)\n"
      "\u017Firen 123 456 782 RCS N°\u00A0AB-12 réf. 12/05/2020 1er août 2021 "
      "+33 (0)6 12 34 56 78\n"
      "0612345678 FR76 3000 6000 0112 3456 7890 189 2 69 05 2A 123 456 88 4970 1012 3456 7893\n"
      "443 061 841 00047 8 bis rue des Lilas, LYON 75001 Paris CEDEX 08 AB-123-CD REF-12-34\n"
      "a.b@c.fr 10.0.0.1 fe80::1 00:1A-2B:3C-4D:5E Nationalité : française Portalis : "
      "ABCD-E-FGH-1234 SARL DURAND & FILS SAS S.A.R.L. BATIR société Logis Cabinet DURAND et "
      "MARTIN Messieurs Jean et Paul DURAND né le 3 mai 1990 à Saint-Nazaire \u212Aarl");
  // The edges of each start check: the longest and shortest runs, every separator.
  texts.push_back(
      "J. DUPONT a.b-c+d%e_f@x.fr \u017Fam@x.fr \u212Aim@x.fr 1 85 05 78 006 084 91 "
      "2\n69 05 2A 123 456 4970-1012-3456-7893 4970\n1012 3456 7893 4970101234567893 "
      "443\n061 841 00047 44306184100047 1234 rue des Lilas 3bis avenue Foch 12, rue X "
      "5 ter quai Y 7b rue Z F-75001 Paris 75001  Paris 1/1/2020 31.12.1999 05-03-2024 "
      "1ER MARS 2024 3  avril 2024 AB 123 CD (M. DURAND) \u00A0É. MARTIN \tJ.-P. DUPONT "
      "Marie\nCURIE Élodie  MARTIN ABCDE-12-34 A-12-345-67 SANOFI PASTEUR SA L'OREAL SA "
      "EURL MARTIN GIE ALPHA BNP & CO SA 192.168.1.1 FE80::1 "
      "2001:0db8:0000:0000:0000:ff00:0042:8329 00-1A:2B-3C:4D-5E aa:bb:cc:dd:ee:ff "
      "75001 \nPARIS 75001\r\nLYON Marie-Claire MARTIN , greffière Éric L’HOMME, président");
  // Short texts drawn from the patterns' own pieces, where a start check that refuses too
  // much shows; the same draw on every run.
  const char* const pieces[] = {
      "0",      "1",        "2",           "5",      "00",       "33",         "+",
      " ",      "  ",       "\n",          "\r\n",   "-",        ".",          "/",
      ",",      ":",        "(",           "@",      "_",        "a",          "e",
      "k",      "A",        "B",           "F",      "I",        "S",          "SA",
      "SAS",    "é",        "É",           "Ÿ",      "’",        "'",          "°",
      "\u00A0", "\u202F",   "\u2007",      "\u2009", "\u017F",   "\u212A",     "\u0663",
      "2A",     "M.",       "Mme",         "Dr",     "née",      "le",         "à",
      "rue",    "bis",      "1er",         "mars",   "Jean",     "Marie",      "DUPONT",
      "N°",     "réf.",     "RG",          "RCS",    "SELARL",   "Cabinet",    "et",
      "&",      "société",  "nationalité", "fe80",   "::",       "ab",         "ff",
      "juge",   "greffier", "présidente",  "vice-",  "Premier ", "médiatrice", "NOTAIRE",
      "CEDEX",  "F-",       "x@y.fr",      "12345",  "FR76",     "J.",         "(M.",
      ", juge"};
  // A fixed seed makes a failure repeatable. The unsigned product wraps at 32 bits, which is well
  // defined, and the upper 16 bits are returned because the low bits of such a generator repeat
  // quickly. The first call gives 54236, and 54236 % 24 is 20, so the first text has 21 pieces.
  std::uint32_t draw = 12345;
  const auto next = [&] {
    draw = draw * 1103515245u + 12345u;
    return draw >> 16;
  };
  for (int i = 0; i < 400; ++i) {
    std::string piece_text;
    // The length is drawn once, before the pieces, and each piece then takes one more draw. Adding
    // an entry to the table changes the remainders and so the texts that come out.
    for (std::uint32_t k = 0, length = 1 + next() % 24; k < length; ++k) {
      piece_text += pieces[next() % std::size(pieces)];
    }
    texts.push_back(piece_text);
  }
  // Numbers: runs of digits cut by every separator the number patterns know, and the words
  // that may follow a street number.
  const char* const number_pieces[] = {
      "0",        "1",      "2",      "3",      "4",   "5",    "6",  "7", "8",
      "9",        "00",     "33",     "+33",    "12",  "2A",   "2B", " ", " ",
      "\n",       "\r\n",   " \n",    " \r\n",  "-",   ".",    "/",  ",", "(0)",
      "\u0663",   "\u00A0", "\u202F", "\u2007", "bis", "ter",  "b",  "B", "T",
      "bi\u017F", "rue",    "Rue",    "av.",    "bd.", "quai", "x",  "é", "É"};
  // These draws carry on from the state the first loop left, so a change to the number or length
  // of the texts above changes these too. A text here has 1 to 40 pieces.
  for (int i = 0; i < 600; ++i) {
    std::string number_text;
    for (std::uint32_t k = 0, length = 1 + next() % 40; k < length; ++k) {
      number_text += number_pieces[next() % std::size(number_pieces)];
    }
    texts.push_back(number_text);
  }
  for (const text::Regex* pattern : fixed_rule_patterns()) {
    const text::Regex& derived = *pattern;
    derived.learn_start_places();
    // The reference search is built once per pattern and reused over the texts; it tries each
    // position and so says what the right answer is.
    const text::Regex every = derived.every_place();
    for (const std::string& text : texts) {
      // Run before the SearchedText below exists, so the reference does not depend on the sharing
      // that the second search uses.
      const auto expected = every.find_all(text);
      ASSERT_TRUE(expected.has_value());
      const text::SearchedText shared(text);
      const auto found = derived.find_all(text);
      ASSERT_TRUE(found.has_value());
      // Must stop the test on a difference, because the loop below indexes both lists by the same
      // i. The text is printed since a drawn one can't be looked up in the source.
      ASSERT_EQ(found->size(), expected->size()) << text;
      for (std::size_t i = 0; i < found->size(); ++i) {
        EXPECT_EQ((*found)[i].whole, (*expected)[i].whole);
        // Groups are compared as well as spans: rules may read a group, and a match at the right
        // place with other groups would give them different text.
        EXPECT_EQ((*found)[i].groups, (*expected)[i].groups);
      }
    }
  }
}

}  // namespace
}  // namespace zephane::detect
