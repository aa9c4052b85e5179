#pragma once

// What a command's body may use besides its arguments.

#include "app_state.h"
#include "event_sink.h"
#include "folders.h"
#include "link_opener.h"
#include "updates/update_settings.h"
#include "user_state_file.h"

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
