#pragma once

// The export of several open documents into one folder: each output verified and written
// under a new name, with one table file beside each output or one table common to all of
// them, the pseudonyms numbered across the documents.

#include <vector>

#include "command/command_arguments.h"
#include "command/export_answers.h"
#include "state/app_state.h"
#include "state/call_order.h"
#include "zephane/result.h"

namespace zephane::app {

// One item per choice, in their order; a document that fails, or that its verification
// refuses, is told in its item. Holds the documents lock for the whole run and the engine
// lock only while each output is produced. Errors of the whole run: "Le dossier de
// destination n'existe pas.", "Mot de passe des tables manquant (au moins 8
// caractères).", "Document fermé." (the outputs written before stay), or the state's when
// a lock is unusable. Only a run that reaches its end replaces the last-export table and
// what a forced repeat continues from. `turn` passes once the documents lock is held. Any
// thread.
Result<std::vector<ExportItem>> export_documents(AppState& state,
                                                 const ExporterTousArguments& arguments,
                                                 CallTurn& turn);

}  // namespace zephane::app
