#pragma once

// Host events delivered to the page of the window, from any thread.

#include <webkit2/webkit2.h>

#include "command/event_sink.h"

namespace zephane::app::shell {

class PageEvents : public EventSink {
 public:
  // Main thread, before the first event.
  void attach(WebKitWebView* view) { view_ = view; }

  // Queues the event on the main loop; the page's listeners of `event` get `payload`.
  void emit(std::string_view event, std::string payload) override;

 private:
  WebKitWebView* view_ = nullptr;  // read on the main thread only
};

}  // namespace zephane::app::shell
