#pragma once

// The values that the check of a refused export found and the analysis had not, added in
// one step as detections over their glyphs.

#include <string_view>

#include "selections/manual_selections.h"
#include "state/loaded_document.h"
#include "zephane/pdf/engine_loader.h"
#include "zephane/result.h"

namespace zephane::app {

inline constexpr std::string_view nothing_untreated_message =
    "Aucune donnée à ajouter : la dernière vérification n'a rien trouvé que l'analyse "
    "ait manqué.";

// Adds to the active document, treated, the detections of the characters under the glyphs
// of each value its last refused export left untreated (pdf::glyph_detections); the values
// are then forgotten. The engine lock is taken inside the caller's documents lock, for the
// reading of the pages only. Errors: no_open_document_message, nothing_untreated_message,
// the engine's, those of glyph_detections; nothing is added then.
Result<SelectionPair> add_untreated_values(DocumentSet& documents, pdf::EngineSlot& engine);

}  // namespace zephane::app
