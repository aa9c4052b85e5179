#pragma once

// The export of the active document to a path the user chose: produced and verified by the
// library, refused when the verification finds values and the call does not force it,
// written, and its correspondences kept as the last export's table.

#include "command/command_arguments.h"
#include "command/export_answers.h"
#include "state/app_state.h"
#include "state/call_order.h"
#include "zephane/result.h"

namespace zephane::app {

// Holds the documents lock for the whole export, the engine lock only while the output is
// produced, and the last-export table's lock only to replace it. Errors: "Aucun document
// ouvert.", keeps_source_document_message, the engine's, make_output's, the verification
// refusal with its problems, "Écriture impossible : " and the cause, or the state's when a
// lock is unusable. A failed export leaves the last-export table as it was. `turn` passes
// once the documents lock is held. Any thread.
Result<ExportResult> export_active_document(AppState& state, const ExporterArguments& arguments,
                                            CallTurn& turn);

}  // namespace zephane::app
