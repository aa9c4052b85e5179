/*
 * Pins the category table's order, some of its prefixes, labels and priorities, and the lookup of
 * a category by key.
 */
#include "zephane/detect/category.h"

#include <gtest/gtest.h>

namespace zephane::detect {
namespace {

TEST(Category, TableHoldsTheSeventeenCategoriesInOrder) {
  ASSERT_EQ(categories().size(), 17u);
  for (std::size_t i = 0; i < categories().size(); ++i) {
    // The enum's numeric value must equal the position in the table, so a new category takes the
    // same place in both.
    EXPECT_EQ(static_cast<std::size_t>(categories()[i].category), i);
  }
  EXPECT_EQ(category_prefix(Category::identifiant), "NUMERO");
  EXPECT_EQ(category_prefix(Category::terme), "AJOUT");
  EXPECT_EQ(category_prefix(Category::manuel), "TEXTE");
  EXPECT_EQ(category_label(Category::nir), "N° de sécurité sociale");
  EXPECT_EQ(category_priority(Category::iban), 90);
  EXPECT_EQ(category_priority(Category::date), 30);
}

TEST(Category, KeysAreLookedUpExactly) {
  EXPECT_EQ(category_by_key("carte_bancaire"), Category::carte_bancaire);
  EXPECT_EQ(category_by_key("identifiant"), Category::identifiant);
  // NUMERO is the prefix of identifiant, and a prefix finds nothing as a key.
  EXPECT_EQ(category_by_key("NUMERO"), std::nullopt);
  EXPECT_EQ(category_by_key("Personne"), std::nullopt);
  EXPECT_EQ(category_by_key(""), std::nullopt);
}

}  // namespace
}  // namespace zephane::detect
