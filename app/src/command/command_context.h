#pragma once

// What a command's body may use besides its arguments.

#include "command/event_sink.h"
#include "command/link_opener.h"
#include "state/app_state.h"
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
};

}  // namespace zephane::app
