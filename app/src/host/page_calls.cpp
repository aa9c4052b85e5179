/*
 * Turns a JSON message into a call and decides where it goes. Reading comes first and checks the
 * shape and the depth of the arguments, so routing works on plain strings.
 */
#include "host/page_calls.h"

#include <utility>

#include "host/argument_depth.h"

namespace zephane::app {

Result<PageCall> read_page_call(Json message) {
  if (!message.is_object()) return fail("Appel illisible.");
  const auto module = message.find("module");
  const auto command = message.find("command");
  if (module == message.end() || !module->is_string() || command == message.end() ||
      !command->is_string()) {
    return fail("Appel illisible.");
  }
  PageCall call{module->get<std::string>(), command->get<std::string>(), Json::object()};
  if (const auto arguments = message.find("args"); arguments != message.end()) {
    // Checked before the move, while the arguments are still in the message. Only a missing "args"
    // leaves the empty object in place.
    if (auto too_deep = too_deep_arguments_error(call.command, *arguments)) {
      return fail(std::move(*too_deep));
    }
    call.arguments = std::move(*arguments);
  }
  return call;
}

PageCallRoute route_of(const PageCall& call, const Capability& capability) {
  // "app" passes without asking the capability; "dialog" needs its consent, and another module is
  // refused even when granted.
  if (call.module == "app") return PageCallRoute::program;
  if (call.module == "dialog" && capability.allows(call.module, call.command)) {
    return PageCallRoute::dialog;
  }
  return PageCallRoute::refused;
}

std::string refused_call_message(std::string_view module, std::string_view command) {
  return "Commande refusée : « " + std::string(module) + "." + std::string(command) + " »";
}

}  // namespace zephane::app
