#include "detect/name_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zephane/detect/detect.h"

namespace zephane::detect {
namespace {

struct NameCase {
  Rule rule;
  std::string text;
  std::vector<std::string> expected;  // the texts found, in order
};

std::vector<std::string> texts_found(Rule rule, std::string_view text) {
  std::vector<Finding> findings;
  EXPECT_TRUE(rule(text, findings).has_value());
  std::vector<std::string> texts;
  for (const Finding& f : findings) {
    EXPECT_EQ(f.text, text.substr(f.start, f.end - f.start));
    texts.push_back(f.text);
  }
  return texts;
}

class NameRules : public testing::TestWithParam<NameCase> {};

TEST_P(NameRules, FindsTheNamesWithTheirCuts) {
  const NameCase& c = GetParam();
  SCOPED_TRACE(c.text);
  EXPECT_EQ(texts_found(c.rule, c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Companies, NameRules,
    testing::Values(
        // A company-context word ends the name; a leading one stays in it.
        NameCase{find_company_names_by_form, "DUPONT ET FILS SAS", {"DUPONT"}},
        NameCase{find_company_names_by_form, "la SARL LES JARDINS DU MIDI", {"LES JARDINS"}},
        NameCase{find_company_names_by_form, "CFDT SA", {}},
        NameCase{find_company_names_by_form, "AB SAS", {}},
        NameCase{find_names_after_societe, "La société Générale", {"Générale"}},
        // "&" is a company-context word: it ends the name.
        NameCase{find_names_after_societe, "la SOCIÉTÉ Bâtir & Co prend acte", {"Bâtir"}},
        NameCase{find_company_names_by_dotted_form, "S.A.R.L. A&B", {}},
        NameCase{find_company_names_by_dotted_form, "la S.A.S. BATIMAX", {"BATIMAX"}}));

INSTANTIATE_TEST_SUITE_P(
    TitledNames, NameRules,
    testing::Values(
        NameCase{find_titled_names, "M. Jean DUPONT, avocat", {"Jean DUPONT"}},
        // A next line with lower-case letters is not part of the name.
        NameCase{find_titled_names, "Madame Marie Durand\nDirectrice des ventes", {"Marie Durand"}},
        // Capitals on the next line: no line cut, but the role word ends the name.
        NameCase{find_titled_names, "M. DUPONT\nDIRECTEUR", {"DUPONT"}},
        // Nor are the capitals that begin an account number or a code on the next line.
        NameCase{find_titled_names,
                 "M. Gwena\u00EBl HAMON\r\nFR76 3000 6000 0112 3456 7890 189",
                 {"Gwena\u00EBl HAMON"}},
        NameCase{find_titled_names, "Mme Ma\u00EBlle COAT\nFR56 1010", {"Ma\u00EBlle COAT"}},
        // The role cut leaves a particle, which is not a name.
        NameCase{find_titled_names, "Madame La Présidente", {}},
        NameCase{find_titled_names, "Maître Durand de Villiers", {"Durand de Villiers"}},
        NameCase{find_titled_names, "Monsieur SARL", {}},
        NameCase{find_plural_titled_names, "Maîtres Dupont et Durand", {"Dupont", "Durand"}},
        NameCase{find_plural_titled_names,
                 "Mes Dupont, Durand et Martin",
                 {"Dupont", "Durand", "Martin"}},
        NameCase{find_plural_titled_names, "Mesdames Roux,\nLefort", {"Roux", "Lefort"}}));

// A title ends the name before it and opens a name of its own.
INSTANTIATE_TEST_SUITE_P(
    SuccessiveTitledNames, NameRules,
    testing::Values(
        NameCase{find_titled_names,
                 "Madame Gwenaëlle Morvan\nMonsieur Erwan Morvan",
                 {"Gwenaëlle Morvan", "Erwan Morvan"}},
        NameCase{find_titled_names,
                 "Madame Gwenaëlle Morvan\r\nMonsieur Erwan Morvan\n12 rue de Brest",
                 {"Gwenaëlle Morvan", "Erwan Morvan"}},
        NameCase{find_titled_names,
                 "M. Paul Kervarec Dr Hélène Marchetti",
                 {"Paul Kervarec", "Hélène Marchetti"}},
        NameCase{find_titled_names,
                 "Mme Anne Le Goff Pr Yves Tanguy Me Loïc Briand",
                 {"Anne Le Goff", "Yves Tanguy", "Loïc Briand"}},
        // The dotted forms and the capitals are titles too.
        NameCase{
            find_titled_names, "Monsieur Alain Roux Dr. Marc Petit", {"Alain Roux", "Marc Petit"}},
        NameCase{find_titled_names, "Maître Jeanne Carré MONSIEUR Théo Bris", {"Jeanne Carré"}},
        // A title right after a title: the second one opens the name.
        NameCase{find_titled_names, "M. Dr Hélène Marchetti", {"Hélène Marchetti"}},
        NameCase{find_titled_names,
                 "Madame Lise Guen Madame Rose Guen, Monsieur Noël Guen",
                 {"Lise Guen", "Rose Guen", "Noël Guen"}},
        NameCase{find_plural_titled_names,
                 "Maîtres Dupont et Durand Mes Roux et Petit",
                 {"Dupont", "Durand", "Roux", "Petit"}},
        NameCase{find_plural_titled_names,
                 "Messieurs Le Bris et Tanguy Dr Marc Petit",
                 {"Le Bris", "Tanguy"}}));

INSTANTIATE_TEST_SUITE_P(
    CapitalNames, NameRules,
    testing::Values(
        NameCase{find_initial_caps_names, "J. DUPONT", {"DUPONT"}},
        NameCase{find_initial_caps_names, "signé (J.-P. DUPONT)", {"DUPONT"}},
        NameCase{find_initial_caps_names, "J. SARL", {}},
        NameCase{find_initial_caps_names, "voirJ. DUPONT", {}},
        NameCase{
            find_first_name_caps_names, "Jean-Pierre Marie DUPONT", {"Jean-Pierre Marie DUPONT"}},
        NameCase{find_first_name_caps_names, "Jean TVA", {}},
        NameCase{find_first_name_caps_names, "Eric DUPONT", {}},
        NameCase{find_names_before_function, "Martin DURAND, greffier", {"Martin DURAND"}},
        NameCase{
            find_names_before_function, "Claire LEROY, première vice-présidente", {"Claire LEROY"}},
        NameCase{find_birth_or_married_names, "épouse Martin", {"Martin"}},
        NameCase{find_birth_or_married_names, "née Avocat", {}},
        NameCase{find_birth_or_married_names, "née CDI", {}}));

INSTANTIATE_TEST_SUITE_P(
    LawFirms, NameRules,
    testing::Values(NameCase{find_law_firm_names, "SELARL DUPONT & MARTIN", {"DUPONT", "MARTIN"}},
                    NameCase{find_law_firm_names, "Cabinet DURAND et Associés", {"DURAND"}},
                    NameCase{find_law_firm_names, "SCP LE", {}},
                    NameCase{
                        find_law_firm_names, "AARPI Lenoir-Vasseur & Cie", {"Lenoir", "Vasseur"}}));

TEST(NameRules, TitledNameFoundByThreeRulesKeepsTheCivilTitle) {
  // Three rules find "Jean DUPONT"; the first in engine order wins the overlap.
  const std::string text = "M. Jean DUPONT, avocat";
  std::vector<std::string> reasons;
  for (const Finding& f : run_detectors(text, {})) {
    if (f.text == "Jean DUPONT") reasons.push_back(f.reason);
  }
  EXPECT_EQ(reasons, (std::vector<std::string>{"Nom précédé d'une civilité",
                                               "Prénom suivi d'un nom en majuscules",
                                               "Nom suivi d'une fonction (greffier, juge…)"}));
  const std::vector<Finding> kept = detect(text, {});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].reason, "Nom précédé d'une civilité");
  EXPECT_EQ(kept[0].key, "PERSONNE:jeandupont");
}

}  // namespace
}  // namespace zephane::detect
