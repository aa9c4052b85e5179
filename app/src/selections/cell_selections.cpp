/*
 * Turns cells already read into selections, and removes earlier ones by cell key. A rule, when
 * given, settles both the category and the replacement text. The key written into a workbook
 * selection is the one by which a later choice of the same cell finds and drops it, so both sides
 * must build it with the same function.
 */
#include "selections/cell_selections.h"

#include "zephane/office/generalisation.h"

namespace zephane::app {

using detect::Category;

Category effective_category(Category chosen, const std::optional<std::string>& rule) {
  if (!rule) return chosen;
  // The rule wins over the choice: "annee" gives a date even when `personne` was chosen.
  if (*rule == "annee" || *rule == "mois") return Category::date;
  if (*rule == "initiales") return Category::personne;
  if (*rule == "departement") return Category::lieu;
  return Category::manuel;
}

std::string cell_key(std::uint32_t sheet, std::string_view reference) {
  // The reference is not normalised, so "0!b3" and "0!B3" are different keys.
  return std::to_string(sheet) + "!" + std::string(reference);
}

std::vector<document::Detection> cell_selections(std::span<const office::ChosenCell> cells,
                                                 std::optional<std::uint32_t> workbook_sheet,
                                                 Category chosen,
                                                 const std::optional<std::string>& rule) {
  const Category category = effective_category(chosen, rule);
  std::vector<document::Detection> selections;
  for (const office::ChosenCell& cell : cells) {
    std::optional<std::string> general;
    if (rule) {
      general = office::generalize_cell(cell.text, *rule);
      // The cell is left out without an error, so the result can be shorter than `cells`, or
      // empty.
      if (!general) continue;
    }
    document::Detection selection;
    selection.char_start = cell.char_start;
    selection.char_end = cell.char_end;
    selection.text = cell.text;
    selection.category = category;
    selection.category_label = detect::category_label(category);
    // Reads `general`, so it must come before the move further down.
    selection.reason = general ? "Cellule " + cell.reference + " généralisée : « " + *general + " »"
                               : "Cellule " + cell.reference + " choisie à la main";
    // Made from the cell's own text, also when a generalisation replaces it.
    selection.key = office::whole_cell_key(category, cell.text);
    selection.enabled = true;
    selection.block = cell.block;
    // Unset for a delimited file, which puts the selection out of reach of drop_cell_selections.
    if (workbook_sheet) selection.cell = cell_key(*workbook_sheet, cell.reference);
    selection.general = std::move(general);
    selections.push_back(std::move(selection));
  }
  return selections;
}

void drop_cell_selections(std::vector<document::Detection>& selections,
                          const std::unordered_set<std::string>& keys) {
  // A selection without a cell key is kept; testing for one first also makes the dereference
  // valid.
  std::erase_if(selections, [&](const document::Detection& selection) {
    return selection.cell && keys.contains(*selection.cell);
  });
}

}  // namespace zephane::app
