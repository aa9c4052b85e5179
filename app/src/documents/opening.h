#pragma once

// Opening a document, or the sample installed with the program, as a new open document
// that becomes the active one; a file already open is made active again instead.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "command/opened_document.h"
#include "state/call_order.h"
#include "state/loaded_document.h"
#include "zephane/detect/terms.h"
#include "zephane/guarded.h"
#include "zephane/pdf/engine_loader.h"
#include "zephane/result.h"

namespace zephane::app {

inline constexpr std::string_view sample_folder_name = "exemple";
inline constexpr std::string_view sample_file_name = "Exemple fictif.pdf";

// Reads and analyses `path` with the engine, then stores it under the next id, and gives
// the answer of the opening commands (opened_document.h), and in `first_screen`, when not
// null, that of the document's first screen when the answer is long (first_screen.h). The
// documents lock is not held while the file is read and analysed. A failed opening
// stores nothing and gives no id. Errors: the engine's ("Moteur indisponible", the
// missing-engine text), the intake's unchanged, or the state's when a lock is unusable.
// `turn` passes once the open documents are looked at. Any thread.
Result<std::string> open_document(Guarded<DocumentSet>& documents, pdf::EngineSlot& engine,
                                  const std::filesystem::path& path, bool example,
                                  const detect::TermsList& terms, CallTurn& turn,
                                  std::optional<std::string>* first_screen);

// <resources>/exemple/Exemple fictif.pdf. Errors: "Exemple introuvable." without a
// resources folder, "Le document d'exemple est introuvable dans l'application." when
// nothing is there.
Result<std::filesystem::path> sample_document_path(
    const std::optional<std::filesystem::path>& resources_folder);

}  // namespace zephane::app
