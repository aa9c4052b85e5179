/*
 * Stores the findings of several pages, then takes them back and compares them with what went in.
 * KeptFindings numbers pages by the order of the add calls, and take is given that number together
 * with the same page text as was given to add. The list of findings mixes ordinary ones with odd
 * ones, such as spans past the text or reversed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/reading/kept_findings.h"

namespace zephane::pdf {
namespace {

using detect::Category;
using detect::Finding;

// The fixed findings of a page come back as they were found, whether their text is the
// slice they span or not, whatever their reason and wherever they lie.
TEST(KeptFindings, GiveBackEachPagesFindingsAsTheyWere) {
  // The 300 dots push the IBAN to an offset beyond 300, so a position that does not fit in one
  // byte is among those kept.
  const std::string first_page = "Mme Hélène Garçon, née le 01/02/1990. " + std::string(300, '.') +
                                 " IBAN FR76 3000 6000 0112 3456 7890 189";
  const std::string second_page = "Rien.";
  const std::size_t name = first_page.find("Hélène");
  const std::size_t date = first_page.find("01/02");
  const std::size_t iban = first_page.find("FR76");
  // Offsets count bytes of UTF-8: "Hélène Garçon" has 13 letters and spaces but three of them take
  // two bytes, hence name + 16. The two date findings differ by one flag alone.
  const std::vector<Finding> first = {
      {"Hélène Garçon", "Nom précédé d'une civilité", "PERSONNE:helenegarcon", name, name + 16,
       true, Category::personne},
      {"01/02/1990", "Format de date", "DATE:01021990", date, date + 10, false, Category::date},
      {"01/02/1990", "Format de date", "DATE:01021990", date, date + 10, true, Category::date},
      {"FR76 3000 6000 0112 3456 7890 189", "IBAN valide (clé de contrôle vérifiée)",
       "IBAN:fr7630006000011234567890189", iban, iban + 33, true, Category::iban},
      {"not its slice", "Format de date", "", 0, 3, true, Category::terme},
      {"", "", "", 0, 0, false, Category::email},
      {"past the text", "Hors texte", "K:x", 5000, 70000, true, Category::siret},
      {"ends before it starts", "Format de date", "K:y", 30, 20, true, Category::date},
  };
  KeptFindings kept;
  kept.add({first}, first_page);
  // A page without findings still takes a number; otherwise the next page would not be found at 2.
  kept.add({}, second_page);
  kept.add({{first[1]}}, first_page);
  // Pages are taken out of order, 1 then 0 then 2, so reading one does not depend on having read
  // those before it.
  EXPECT_EQ(kept.take(1, second_page).findings, std::vector<Finding>{});
  EXPECT_EQ(kept.take(0, first_page).findings, first);
  EXPECT_EQ(kept.take(2, first_page).findings, std::vector<Finding>{first[1]});
}

}  // namespace
}  // namespace zephane::pdf
