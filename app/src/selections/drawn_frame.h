#pragma once

// The text or the zone inside a frame drawn on a page of the active PDF or picture.

#include "selections/manual_selections.h"
#include "state/loaded_document.h"
#include "zephane/guarded.h"
#include "zephane/pdf/engine_loader.h"
#include "zephane/pdf/frame_selection.h"
#include "zephane/result.h"

namespace zephane::app {

// Adds to the active document the selections that the frame and points make on its page
// (pdf::selection_detections), none when they make none. The engine lock is taken inside
// the caller's documents lock, for the reading of the page only. Errors:
// no_open_document_message, the engine's, those of selection_detections (an Office or
// text document is no PDF); nothing is added then.
Result<SelectionPair> select_in_frame(DocumentSet& documents, pdf::EngineSlot& engine,
                                      const pdf::FrameRequest& request);

}  // namespace zephane::app
