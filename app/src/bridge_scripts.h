#pragma once

// The scripts every page of the window receives before its own: the bridge object
// `window.zephane`, through which alone the page reaches the host, and its dialogs.
//
//   zephane.invoke(name, args)   a program command; resolves with its JSON answer, rejects
//                                with its French error text
//   zephane.listen(event, fn)    fn(payload) for each host event of that name; returns the
//                                function that stops listening. Events: "lot-progression",
//                                and the file drags "drag-enter", "drag-leave" and
//                                "drag-drop" ({paths: [...]}, the dropped files' paths)
//   zephane.call(module, command, args)  a shell command; only the grants of the window's
//                                capability are served, others reject
//   zephane.dialog.message(text, options)  options: title, kind ("info", "warning",
//   zephane.dialog.ask(text, options)      "error"), okLabel, cancelLabel; ask and confirm
//   zephane.dialog.confirm(text, options)  resolve true when the first button is chosen
//   zephane.dialog.open(options)   options: title, multiple, directory, defaultPath,
//                                  filters [{name, extensions}]; resolves a path, a list of
//                                  paths (multiple), or null when cancelled
//   zephane.dialog.save(options)   options: title, defaultPath, filters; a path or null
//
// alert(text) shows a message and returns at once; confirm(text) resolves true for "OK".

#include <string_view>

namespace zephane::app {

// The name of the page's message handler: window.webkit.messageHandlers.<name>.
inline constexpr std::string_view bridge_handler_name = "zephane";

// The function the host calls to deliver an event: <name>(event, payload).
inline constexpr std::string_view event_receiver_name = "__zephaneEvent";

std::string_view bridge_script();
std::string_view dialog_script();

}  // namespace zephane::app
