#include "shell/run_application.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "host/command_table.h"
#include "host/context_thread.h"
#include "host/dispatcher.h"
#include "host/embedded_files.h"
#include "shell/application.h"
#include "shell/desktop_link_opener.h"
#include "shell/user_folders.h"
#include "state/app_state.h"
#include "state/folders.h"
#include "state/user_state_file.h"
#include "zephane/intake/analysis_preparation.h"
#include "zephane/pdf/engine_loader.h"

namespace zephane::app::shell {

namespace {

// What the first document's analysis would build, built while the window starts; none
// when no thread can start, and the first document builds it.
std::jthread analysis_preparation() {
  try {
    return std::jthread(intake::prepare_analysis);
  } catch (const std::system_error&) {
    return {};
  }
}

int startup_failure(const std::string& line) {
  std::fputs((line + "\n").c_str(), stderr);
  return startup_failure_status;
}

}  // namespace

int run_application() {
  ApplicationBuilder builder;
  builder.with_dialogs();

  // The state lives until the process ends; it is never torn down.
  auto* state = new AppState();
  const Folders folders = user_folders();
  auto* user_state = new UserStateFile(folders.data);
  auto* links = new DesktopLinkOpener();
  auto* dispatcher = new Dispatcher(program_commands(), *state, *user_state, folders, *links);

  // Started once GTK is up, not before: its accessibility bridge may fork a helper, and a
  // child forked while this thread holds an allocator's lock waits on that lock for good.
  std::jthread preparation;
  builder.on_startup([state, resources = folders.resources, &preparation] {
    preparation = analysis_preparation();
    pdf::load_pdf_engine(state->engine, resources);
  });
  builder.on_command(
      [dispatcher](std::string_view name, Json arguments, Responder responder, EventSink& events) {
        dispatcher->dispatch(name, std::move(arguments), std::move(responder), events);
      });

  Result<AppContext> context = build_app_context_on_startup_thread(embedded_interface_files());
  if (!context) return startup_failure(context.error());

  Result<std::unique_ptr<Application>> application = builder.build(std::move(*context));
  if (!application)
    return startup_failure("Erreur au lancement de Zephane: " + application.error());
  // Like the state, the application is never torn down: commands still running on workers
  // answer the page and send it events until the process ends.
  return application->release()->run();
}

}  // namespace zephane::app::shell
