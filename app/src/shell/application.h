#pragma once

// The web-view shell: one GTK window holding the WebKit view of the embedded interface.
// This header names no GTK type, so that start-up can use it without them.

#include <functional>
#include <memory>

#include "host/app_context.h"
#include "shell/command_handler.h"
#include "zephane/result.h"

namespace zephane::app::shell {

class Application;

// Collects what the application is built with; build() makes it.
class ApplicationBuilder {
 public:
  // The dialog module: message, open and save for the page.
  ApplicationBuilder& with_dialogs();
  // Runs once on the main thread while the application is built, before the page loads.
  ApplicationBuilder& on_startup(std::function<void()> hook);
  // Receives every program command the page calls, on the main thread.
  ApplicationBuilder& on_command(CommandHandler handler);

  // Opens the display, runs the start-up hook, creates the window "main" and loads its
  // page. Error: why the application could not be built.
  Result<std::unique_ptr<Application>> build(AppContext context);

 private:
  bool dialogs_ = false;
  std::function<void()> startup_hook_;
  CommandHandler handler_;
};

class Application {
 public:
  ~Application();
  // Runs the event loop until the window is closed; answers the loop's exit code.
  int run();

 private:
  friend class ApplicationBuilder;
  struct Parts;
  explicit Application(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace zephane::app::shell
