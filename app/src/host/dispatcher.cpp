#include "host/dispatcher.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "common/secret_text.h"
#include "host/argument_depth.h"

namespace zephane::app {

std::string unknown_command_message(std::string_view name) {
  return "Commande inconnue : « " + std::string(name) + " »";
}

Dispatcher::Dispatcher(std::span<const Command> commands, AppState& state,
                       UserStateFile& user_state, Folders folders, LinkOpener& links,
                       UpdateSettings updates)
    : commands_(commands),
      state_(state),
      user_state_(user_state),
      folders_(std::move(folders)),
      links_(links),
      updates_(std::move(updates)) {}

void Dispatcher::dispatch(std::string_view name, Json arguments, Responder responder,
                          EventSink& events) {
  const Command* command = nullptr;
  for (const Command& candidate : commands_) {
    if (candidate.name == name) command = &candidate;
  }
  if (command == nullptr) {
    responder.send(Reply::error(unknown_command_message(name)));
    return;
  }
  if (auto too_deep = too_deep_arguments_error(name, arguments)) {
    if (command->secrets == Secrets::wiped_after_run) wipe_json_texts(arguments);
    responder.send(Reply::error(std::move(*too_deep)));
    return;
  }
  if (command->runs == Runs::at_once) {
    CallTurn unordered;
    run(*command, arguments, events, unordered, responder);
    return;
  }
  try {
    const std::lock_guard lock(submitting_);
    workers_.submit([this, command, &events, arguments = std::move(arguments),
                     responder = std::move(responder),
                     turn = order_.take(command->state)]() mutable {
      turn.wait();
      run(*command, arguments, events, turn, responder);
    });
  } catch (const std::exception&) {
    // The task was dropped with its responder, which answered the internal error.
    std::fputs("zephane: aucun fil de travail n'a pu être lancé\n", stderr);
  }
}

void Dispatcher::run(const Command& command, Json& arguments, EventSink& events, CallTurn& turn,
                     Responder& responder) {
  std::optional<std::string> first_screen;
  Reply reply =
      run_body(command, arguments, events, turn, responder.takes_ahead() ? &first_screen : nullptr);
  turn.end();
  if (command.secrets == Secrets::wiped_after_run) wipe_json_texts(arguments);
  if (reply.ok && first_screen) responder.send_ahead(std::move(*first_screen));
  responder.send(std::move(reply));
}

Reply Dispatcher::run_body(const Command& command, const Json& arguments, EventSink& events,
                           CallTurn& turn, std::optional<std::string>* first_screen) {
  try {
    CommandContext context{state_, user_state_, folders_, events,
                           links_, updates_,    turn,     first_screen};
    Result<std::string> answer = command.run(Call{command.name, arguments, context});
    return answer ? Reply::answer(std::move(*answer)) : Reply::error(std::move(answer.error()));
  } catch (const std::exception& error) {
    return Reply::error(
        with_detail("Erreur interne : la commande « " + std::string(command.name) + " » a échoué.",
                    error.what()));
  } catch (...) {
    return Reply::error("Erreur interne : la commande « " + std::string(command.name) +
                        " » a échoué.");
  }
}

}  // namespace zephane::app
