// Detection on French text as word processors, PDF text and their users write it.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/detect/detect.h"

namespace zephane::detect {
namespace {

// The kept finding of `category` in `text`, if any.
std::optional<Finding> kept_of(std::string_view text, Category category,
                               const TermsList& terms = {}) {
  for (Finding& finding : detect(text, terms)) {
    if (finding.category == category) return finding;
  }
  return std::nullopt;
}

std::string with_plain_spaces(std::string text) {
  for (const std::string_view wide : {"\u00A0", "\u202F", "\u2007"}) {
    for (std::size_t at; (at = text.find(wide)) != std::string::npos;)
      text.replace(at, wide.size(), 1, ' ');
  }
  return text;
}

struct SpacedCase {
  std::string text;
  Category category;
  std::string found;
};

// A no-break space between the groups of a number or the words of a name is a space: the
// same finding as with plain spaces, under the same key.
TEST(FrenchText, NoBreakSpacesAreSpaces) {
  const SpacedCase cases[] = {
      {"Tél. : 06\u00A041\u00A027\u00A093\u00A058.", Category::telephone,
       "06\u00A041\u00A027\u00A093\u00A058"},
      {"Portable 06\u202F41\u202F27\u202F93\u202F58", Category::telephone,
       "06\u202F41\u202F27\u202F93\u202F58"},
      {"ou le +33\u00A06\u00A041\u00A027\u00A093\u00A058", Category::telephone,
       "+33\u00A06\u00A041\u00A027\u00A093\u00A058"},
      {"IBAN FR76\u00A03000\u00A06000\u00A00112\u00A03456\u00A07890\u00A0189", Category::iban,
       "FR76\u00A03000\u00A06000\u00A00112\u00A03456\u00A07890\u00A0189"},
      {"N° SS 1\u00A085\u00A005\u00A078\u00A0006\u00A0084\u00A091", Category::nir,
       "1\u00A085\u00A005\u00A078\u00A0006\u00A0084\u00A091"},
      {"SIRET 123\u2007456\u2007789\u200700007", Category::siret,
       "123\u2007456\u2007789\u200700007"},
      {"RCS Paris B 123\u00A0456\u00A0782", Category::siret, "123\u00A0456\u00A0782"},
      {"Carte 4970\u00A01012\u00A03456\u00A07893", Category::carte_bancaire,
       "4970\u00A01012\u00A03456\u00A07893"},
      {"à 69003\u00A0Lyon.", Category::lieu, "69003\u00A0Lyon"},
      {"demeurant 12\u00A0rue des Lilas", Category::adresse, "12\u00A0rue des Lilas"},
      {"Signé par M.\u00A0Jean\u00A0DUPONT.", Category::personne, "Jean\u00A0DUPONT"},
      {"Bonjour Mme\u202FMartin,", Category::personne, "Martin"},
      {"Véhicule AB\u00A0123\u00A0CD", Category::plaque, "AB\u00A0123\u00A0CD"},
      {"Nationalité\u00A0: française", Category::nationalite, "française"},
      {"Dossier N°\u00A0:\u00A0AB-778899", Category::identifiant, "AB-778899"},
  };
  for (const SpacedCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Finding found = kept_of(c.text, c.category).value_or(Finding{});
    const std::optional<Finding> plain = kept_of(with_plain_spaces(c.text), c.category);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(found.text, c.found);
    EXPECT_EQ(found.key, plain->key);
  }
  // A birth date after "naissance :" typeset with a no-break space is a birth date, treated.
  for (const std::string_view text :
       {"Date de naissance\u00A0: 01/02/1980", "Née le\u00A012\u00A0mars\u00A01980 à Lyon"}) {
    SCOPED_TRACE(text);
    const Finding date = kept_of(text, Category::date).value_or(Finding{});
    EXPECT_EQ(date.reason, "Date de naissance");
    EXPECT_TRUE(date.checked);
  }
}

struct FoundCase {
  std::string text;
  Category category;
  std::string found;
};

void expect_found(std::span<const FoundCase> cases, const TermsList& terms = {}) {
  for (const FoundCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kept_of(c.text, c.category, terms).value_or(Finding{}).text, c.found);
  }
}

// Latin letters outside the French alphabet are letters of a name, and an apostrophe after the
// first capital of a surname belongs to it, as one inside a Breton surname does.
TEST(FrenchText, NamesKeepTheirLettersAndApostrophes) {
  const FoundCase cases[] = {
      {"Reçu de M. Íñigo Zabala.", Category::personne, "Íñigo Zabala"},
      {"Mlle Zoé D'ALMEIDA est présente.", Category::personne, "Zoé D'ALMEIDA"},
      {"M. Moussa N'Doye, domicilié", Category::personne, "Moussa N'Doye"},
      {"Signé : Éric N'GUYEN", Category::personne, "Éric N'GUYEN"},
      {"Mme Małgorzata Wójcik", Category::personne, "Małgorzata Wójcik"},
      {"Monsieur Søren ØSTERGÅRD", Category::personne, "Søren ØSTERGÅRD"},
      {"Me Ștefan Popescu", Category::personne, "Ștefan Popescu"},
      {"Dossier de Jean ŽIVKOVIĆ", Category::personne, "Jean ŽIVKOVIĆ"},
      {"vu J. ŁUKASZEWICZ", Category::personne, "ŁUKASZEWICZ"},
      {"Claire Martin, née D’ALMEIDA", Category::personne, "D’ALMEIDA"},
      {"Madame Aoife O’Neil", Category::personne, "Aoife O’Neil"},
      {"Íñigo ZABALA, juge", Category::personne, "Íñigo ZABALA"},
      {"née le 2 mai 1970 à Kraków", Category::lieu, "Kraków"},
      {"Mme Anne GUIVARC'H habite", Category::personne, "Anne GUIVARC'H"},
      {"Madame Catherine Le Floc'h, présidente", Category::personne, "Catherine Le Floc'h"},
      {"M. Yann Le Bec’h", Category::personne, "Yann Le Bec’h"},
  };
  expect_found(cases);
}

// A lead-in word takes a capital at a sentence's or a line's start, and a title stands in lower
// case inside a sentence.
TEST(FrenchText, LeadInWordsInEitherCase) {
  const FoundCase cases[] = {
      {"Née le 1er janvier 1980 à Lyon.", Category::lieu, "Lyon"},
      {"Né à Marseille (13), il", Category::lieu, "Marseille (13)"},
      {"Nés le 3 mai 2001 à Brest", Category::lieu, "Brest"},
      {"Le docteur Paul Lemaire a examiné", Category::personne, "Paul Lemaire"},
      {"reçu par maître Dupont", Category::personne, "Dupont"},
      {"à l'attention de madame Claire Morel", Category::personne, "Claire Morel"},
      {"selon le professeur Anne Roux", Category::personne, "Anne Roux"},
      {"avec monsieur Karim Benali", Category::personne, "Karim Benali"},
      {"et mesdames Morel et Roux", Category::personne, "Morel"},
      {"Claire Morel\nÉpouse Martin", Category::personne, "Martin"},
      {"Veuve Durand, demeurant", Category::personne, "Durand"},
      {"Née DURAND à Lille", Category::personne, "DURAND"},
  };
  expect_found(cases);
}

// A keyword is a whole word: a letter or a hyphen next to it means it announces nothing.
TEST(FrenchText, AnnouncingKeywordsAreWholeWords) {
  struct Case {
    std::string text;
    std::vector<std::string> values;  // "value | reason" of each announced number
  };
  const Case cases[] = {
      {"code-barres 3 401 597 340 112", {}},
      {"vingt-deux 1234 exemplaires", {}},
      {"Codex 12345", {}},
      {"QR-code 98765432", {}},
      {"RG-2 45678", {}},
      {"QR-code n° 98765432", {"98765432 | Numéro annoncé par « n° »"}},
      {"code 12345 et Code : AB-778",
       {"12345 | Numéro annoncé par « code »", "AB-778 | Numéro annoncé par « Code »"}},
      {"N°AB-12345", {"AB-12345 | Numéro annoncé par « N° »"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> values;
    for (const Finding& f : run_detectors(c.text, {})) {
      if (f.reason.starts_with("Numéro annoncé")) values.push_back(f.text + " | " + f.reason);
    }
    EXPECT_EQ(values, c.values);
  }
}

// A card number grouped 4-6-5 and announced by "n°" is a card, not any identifier.
TEST(FrenchText, CardGroupedFourSixFiveIsACard) {
  const std::vector<Finding> kept = detect("Carte n° 3787 344936 71000, expire 09/27", {});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].text, "3787 344936 71000");
  EXPECT_EQ(kept[0].category, Category::carte_bancaire);
}

}  // namespace
}  // namespace zephane::detect
