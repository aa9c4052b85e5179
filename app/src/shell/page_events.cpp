/*
 * Builds a script that calls the page's receiver function and evaluates it on the main thread,
 * where events queued before a view is attached are dropped.
 */
#include "shell/page_events.h"

#include <string>

#include "common/json_kinds.h"
#include "common/json_text.h"
#include "host/bridge_scripts.h"
#include "shell/main_thread.h"

namespace zephane::app::shell {

void PageEvents::emit(std::string_view event, std::string payload) {
  // The name is quoted here, but the payload is inserted as it stands, so it must already be JSON
  // text.
  std::string script = "window." + std::string(event_receiver_name) + "(" +
                       json_text(Json(std::string(event))) + ", " + std::move(payload) + ");";
  post_to_main_thread([this, script = std::move(script)]() {
    if (view_ == nullptr) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  });
}

}  // namespace zephane::app::shell
