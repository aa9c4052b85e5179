#pragma once

// What a command's body may use besides its arguments.

#include <optional>
#include <string>

#include "command/event_sink.h"
#include "command/link_opener.h"
#include "state/app_state.h"
#include "state/call_order.h"
#include "state/folders.h"
#include "state/update_settings.h"
#include "state/user_state_file.h"

namespace zephane::app {

struct CommandContext {
  AppState& state;
  UserStateFile& user_state;
  const Folders& folders;
  EventSink& events;  // the application of the call
  LinkOpener& links;
  const UpdateSettings& updates;
  // The call's place in the arrival order: a long task passes it once it holds what it
  // reads of the state, so that the later calls need not wait for its end; the ones that
  // use what it changes after that still do (the command table names those parts).
  CallTurn& turn;
  // Where an opening whose answer is long puts the same answer with only the document's first
  // screen (first_screen.h), when the caller takes one (the window's page, which draws it
  // while the whole answer crosses); null otherwise.
  std::optional<std::string>* first_screen;
};

}  // namespace zephane::app
