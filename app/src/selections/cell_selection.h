#pragma once

// Whole cells of the active workbook or delimited file marked by hand.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "selections/manual_selections.h"
#include "state/loaded_document.h"
#include "zephane/detect/category.h"
#include "zephane/result.h"

namespace zephane::app {

inline constexpr std::string_view cell_selection_reserved_message =
    "Choix de cellules réservé aux classeurs Excel et aux fichiers CSV.";

// Adds to the active document one selection per cell that `references` name on the sheet
// at position `sheet` (a delimited file has one table, whatever `sheet`), of `category`
// or of the one `rule` imposes, generalised by `rule` when there is one. The earlier
// selections of the same cells are replaced: in a workbook by their cell key, dropped
// before the cells are read (also when reading then fails), in a delimited file by the
// overlap of the new selections. Errors: no_open_document_message,
// cell_selection_reserved_message, the reader's, "Onglet introuvable". The caller holds
// the documents lock.
Result<SelectionPair> select_cells(DocumentSet& documents, std::uint32_t sheet,
                                   std::span<const std::string> references,
                                   detect::Category category,
                                   const std::optional<std::string>& rule);

}  // namespace zephane::app
