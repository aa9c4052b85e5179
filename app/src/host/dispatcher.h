#pragma once

// The one way a call enters the program: a command name, its JSON arguments and the
// channel of its answer. Every call is answered exactly once, whatever happens.

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "command/event_sink.h"
#include "command/link_opener.h"
#include "common/json_kinds.h"
#include "host/command_table.h"
#include "host/responder.h"
#include "host/task_pool.h"
#include "state/app_state.h"
#include "state/call_order.h"
#include "state/folders.h"
#include "state/update_settings.h"
#include "state/user_state_file.h"

namespace zephane::app {

class Dispatcher {
 public:
  // The references must outlive the dispatcher.
  Dispatcher(std::span<const Command> commands, AppState& state, UserStateFile& user_state,
             Folders folders, LinkOpener& links = no_link_opener(), UpdateSettings updates = {});
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;
  // Waits for the commands running on workers.
  ~Dispatcher() = default;

  // A command run at once has answered when this returns; one run on a worker answers
  // from that worker later, and reaches the state after every call dispatched before it. An unknown
  // name answers an error naming it. `events` is the calling application's and must outlive every
  // call made with it.
  void dispatch(std::string_view name, Json arguments, Responder responder, EventSink& events);

 private:
  // Runs the command, wipes the arguments' texts when they carry a password, and answers: a
  // long opening's first screen ahead when the responder takes one, then the answer.
  void run(const Command& command, Json& arguments, EventSink& events, CallTurn& turn,
           Responder& responder);
  Reply run_body(const Command& command, const Json& arguments, EventSink& events, CallTurn& turn,
                 std::optional<std::string>* first_screen);

  std::span<const Command> commands_;
  AppState& state_;
  UserStateFile& user_state_;
  const Folders folders_;
  LinkOpener& links_;
  const UpdateSettings updates_;
  std::mutex submitting_;  // so that the turns follow the order of the workers' queue
  CallOrder order_;
  TaskPool workers_;  // last, so that its destructor waits while the rest is still there
};

// What an unknown command answers.
std::string unknown_command_message(std::string_view name);

}  // namespace zephane::app
