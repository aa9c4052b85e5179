#pragma once

// lancer_lot: a list of files treated one after another without being shown, each output
// verified and written into one folder, the pseudonyms numbered across the batch.

#include <string>

#include "command/command_arguments.h"
#include "command/command_context.h"
#include "command/command_records.h"
#include "command/event_sink.h"
#include "state/app_state.h"
#include "zephane/result.h"

namespace zephane::app {

// Holds the engine for the whole batch and sends batch_progress_event after each file.
// A stop asked through `state.batch_stop` (cleared on starting) is honoured before the
// next file: the file under way is finished, the later ones are `annule`. A failed file
// leaves nothing of itself: its labels are forgotten and none of its correspondences
// kept. Then the merged correspondences become the last export's table, "Lot de <n>
// document(s)", or that slot is emptied when there are none. Errors of the whole batch,
// before any file: "Le dossier de destination n'existe pas.", the engine's, or the
// state's when the table lock is unusable. Any thread but the window's.
Result<BatchSummary> run_batch(const LancerLotArguments& arguments, EventSink& events,
                               AppState& state);

// The command: the summary as JSON.
Result<std::string> lancer_lot(const LancerLotArguments& arguments, CommandContext& context);

}  // namespace zephane::app
