#pragma once

// The 17 detection categories and their fixed attributes.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zephane::detect {

enum class Category : std::uint8_t {
  personne,
  email,
  telephone,
  iban,
  nir,
  carte_bancaire,
  siret,
  adresse,
  lieu,
  date,
  plaque,
  societe,
  nationalite,
  identifiant,
  terme,
  manuel,
  zone,
};

inline constexpr std::size_t category_count = 17;

struct CategoryInfo {
  Category category;
  std::string_view key;     // "personne"
  std::string_view prefix;  // "PERSONNE"
  std::string_view label;   // "Nom de personne"
  int priority;
};

// The table, in category order.
std::span<const CategoryInfo, category_count> categories();
const CategoryInfo& category_info(Category category);
std::string_view category_key(Category category);
std::string_view category_prefix(Category category);
std::string_view category_label(Category category);
int category_priority(Category category);

// The category whose key is exactly `key`, or none.
std::optional<Category> category_by_key(std::string_view key);

}  // namespace zephane::detect
