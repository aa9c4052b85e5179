#pragma once

// The dialog module: message, open and save dialogs for the page, shown without blocking
// and modal to the window.

#include <gtk/gtk.h>

#include <string_view>

#include "common/json_kinds.h"
#include "host/responder.h"

namespace zephane::app::shell {

class Dialogs {
 public:
  explicit Dialogs(GtkWindow* parent) : parent_(parent) {}

  // Main thread. Shows the dialog of `command` ("message", "open" or "save") and answers
  // when the user closes it:
  //   message {message, title, kind, buttons: "Ok" | "OkCancel" | "YesNo", okLabel,
  //            cancelLabel} → "Ok", "Cancel", "Yes" or "No"
  //   open {title, multiple, directory, defaultPath, filters: [{name, extensions}]}
  //        → a path, a list of paths when multiple, or null
  //   save {title, defaultPath, filters} → a path or null
  void serve(std::string_view command, const Json& arguments, Responder responder);

 private:
  void message(const Json& arguments, Responder responder);
  void open(const Json& arguments, Responder responder);
  void save(const Json& arguments, Responder responder);

  GtkWindow* parent_;
};

}  // namespace zephane::app::shell
