#pragma once

// A call of the page as the bridge object sends it, {module, command, args}, and where it
// goes: "app" to the program's commands, a granted module's command to that module, and
// anything else nowhere. The window's bridge and the test host route calls alike.

#include <string>
#include <string_view>

#include "common/json_kinds.h"
#include "host/app_context.h"
#include "zephane/result.h"

namespace zephane::app {

struct PageCall {
  std::string module;
  std::string command;
  Json arguments;  // an empty object when the message has none
};

// Error: the message is not such a call, or its arguments nest too deep for any command
// (the argument error).
Result<PageCall> read_page_call(Json message);

enum class PageCallRoute { program, dialog, refused };

PageCallRoute route_of(const PageCall& call, const Capability& capability);

// What a call outside the page's capability answers.
std::string refused_call_message(std::string_view module, std::string_view command);

}  // namespace zephane::app
