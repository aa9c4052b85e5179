#pragma once

// A passage marked by hand inside one text block of an Office or text document.

#include <cstdint>
#include <string_view>

#include "selections/manual_selections.h"
#include "state/loaded_document.h"
#include "zephane/result.h"

namespace zephane::app {

inline constexpr std::string_view text_selection_reserved_message =
    "Sélection de texte réservée aux documents Word, Excel, PowerPoint et texte.";
inline constexpr std::string_view block_not_found_message = "Bloc introuvable";

// Adds to the active document the `manuel` selection of characters [debut, fin) of its
// block `bloc`, trimmed of the spaces and punctuation at its edges; nothing when nothing
// is left. The document is read again from its stored bytes. Errors:
// no_open_document_message, text_selection_reserved_message for a PDF or a picture, the
// reader's message, block_not_found_message. The caller holds the documents lock.
Result<SelectionPair> select_text(DocumentSet& documents, std::uint32_t bloc, std::uint64_t debut,
                                  std::uint64_t fin);

}  // namespace zephane::app
