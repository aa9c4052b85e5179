#pragma once

// Whole cells of a workbook or fields of a delimited file marked by hand, as manual
// selections: their category, reason and key, and the earlier selections of the same
// cells, which they replace.
// Pure; any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "zephane/detect/category.h"
#include "zephane/document/analysis.h"
#include "zephane/office/chosen_cells.h"

namespace zephane::app {

// The category a generalisation rule imposes ("annee" and "mois" a date, "departement" a
// place, "initiales" a person, any other rule `manuel`), or `chosen` without a rule.
detect::Category effective_category(detect::Category chosen,
                                    const std::optional<std::string>& rule);

// The key of a workbook cell's selections: the sheet position, "!" and the reference as
// the interface sent it ("0!B3").
std::string cell_key(std::uint32_t sheet, std::string_view reference);

// One selection per cell, ids empty, in the cells' order; with a rule, a cell whose text
// the rule cannot generalise gives none. Workbook cells carry their cell key.
std::vector<document::Detection> cell_selections(std::span<const office::ChosenCell> cells,
                                                 std::optional<std::uint32_t> workbook_sheet,
                                                 detect::Category chosen,
                                                 const std::optional<std::string>& rule);

// Drops the selections whose cell key is one of `keys`.
void drop_cell_selections(std::vector<document::Detection>& selections,
                          const std::unordered_set<std::string>& keys);

}  // namespace zephane::app
