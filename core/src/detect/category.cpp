/*
 * Holds the fixed facts about each category in one table and answers every lookup from it. Going
 * from a category to its details is a direct index by the enum's value; going from a key back to
 * its category is a scan of the rows. The table is constexpr, so the references and views handed
 * out stay valid for the whole run.
 */
#include "zephane/detect/category.h"

#include <array>

namespace zephane::detect {

namespace {

using enum Category;

// Rows must keep the order of the enum's values, because category_info uses the value as the row
// index: a swapped pair would silently exchange labels and priorities.
constexpr std::array<CategoryInfo, category_count> category_table{{
    {personne, "personne", "PERSONNE", "Nom de personne", 40},
    {email, "email", "EMAIL", "Adresse e-mail", 70},
    {telephone, "telephone", "TELEPHONE", "Téléphone", 60},
    {iban, "iban", "IBAN", "IBAN", 90},
    {nir, "nir", "NIR", "N° de sécurité sociale", 85},
    {carte_bancaire, "carte_bancaire", "CARTE", "Carte bancaire", 80},
    {siret, "siret", "SIRET", "SIRET / SIREN", 75},
    {adresse, "adresse", "ADRESSE", "Adresse postale", 50},
    {lieu, "lieu", "LIEU", "Code postal et ville", 45},
    {date, "date", "DATE", "Date", 30},
    {plaque, "plaque", "PLAQUE", "Immatriculation", 55},
    {societe, "societe", "SOCIETE", "Société ou organisation", 48},
    {nationalite, "nationalite", "NATIONALITE", "Nationalité", 35},
    {identifiant, "identifiant", "NUMERO", "Numéro ou référence", 52},
    {terme, "terme", "AJOUT", "Ajout", 100},
    {manuel, "manuel", "TEXTE", "Sélection manuelle", 100},
    {zone, "zone", "ZONE", "Zone sans texte", 100},
}};

}  // namespace

std::span<const CategoryInfo, category_count> categories() { return category_table; }

const CategoryInfo& category_info(Category category) {
  return category_table[static_cast<std::size_t>(category)];
}

std::string_view category_key(Category category) { return category_info(category).key; }
std::string_view category_prefix(Category category) { return category_info(category).prefix; }
std::string_view category_label(Category category) { return category_info(category).label; }
int category_priority(Category category) { return category_info(category).priority; }

// Only the exact key matches: "carte_bancaire" is found, while its prefix "CARTE" gives nullopt.
std::optional<Category> category_by_key(std::string_view key) {
  for (const CategoryInfo& info : category_table) {
    if (info.key == key) return info.category;
  }
  return std::nullopt;
}

}  // namespace zephane::detect
