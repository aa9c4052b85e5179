#pragma once

// What the shell hands each program command the page calls.

#include <functional>
#include <string_view>

#include "command/event_sink.h"
#include "common/json_kinds.h"
#include "host/responder.h"

namespace zephane::app::shell {

using CommandHandler = std::function<void(std::string_view name, Json arguments,
                                          Responder responder, EventSink& events)>;

}  // namespace zephane::app::shell
