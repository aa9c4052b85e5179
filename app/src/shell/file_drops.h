#pragma once

// Files dragged from the desktop onto the window: the page gets "drag-enter",
// "drag-leave" and "drag-drop" {paths: [...]} events with the files' paths, and the view
// never navigates to them. Drags that start inside the page are left to the page.

#include <webkit2/webkit2.h>

#include "command/event_sink.h"

namespace zephane::app::shell {

// `events` must outlive the view.
void deliver_file_drops(WebKitWebView* view, EventSink& events);

}  // namespace zephane::app::shell
