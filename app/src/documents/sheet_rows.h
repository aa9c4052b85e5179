#pragma once

// Rows of one sheet of the active document beyond those its analysis carries.

#include <cstdint>
#include <string>

#include "state/loaded_document.h"
#include "zephane/result.h"

namespace zephane::app {

// The cell list (JSON array) of rows `first` to `last`, both included, of the sheet at
// position `sheet` of the active document, from what its analysis keeps; a delimited file
// gives its one table for every `sheet`. Errors: no_open_document_message, "Classeur Excel
// attendu." for a document without sheets, "Onglet introuvable".
Result<std::string> sheet_rows(DocumentSet& documents, std::uint32_t sheet, std::uint32_t first,
                               std::uint32_t last);

}  // namespace zephane::app
