// The test host: the program without its window, speaking JSON lines on standard input and
// output. It has the same context, state, command dispatcher and PDF engine loading as the
// program, and keeps every folder it writes (the XDG data and cache folders, Documents)
// under the folder given to it. The interface tests drive the real host through it, in
// place of the window's bridge; it is built for tests and never installed.
//
// Usage: zephane_stdio_host <folder>
// The update check asks ZEPHANE_UPDATE_ADDRESS, trusting the authorities of the PEM file
// ZEPHANE_UPDATE_AUTHORITIES; without it, an address on this machine nothing listens at.
// With ZEPHANE_WITHOUT_UNNAMED_FILES set, files are written as on a file system that cannot
// make a file without a name (O_TMPFILE).
//
// Each input line is one JSON object:
//   {"id": ID, "module": M, "command": C, "args": {...}}
//       a call of the page, exactly as the bridge object posts it: module "app" runs a
//       program command; module "dialog" (message, open, save) asks the test through a
//       dialog request; any other call is refused as the window refuses it
//   {"dialog_answer": N, "value": VALUE}
//       what the user chose in dialog request N (VALUE as the dialog answers it)
//   {"event": NAME, "payload": VALUE}
//       an event of the window's shell (the file drags "drag-enter", "drag-leave",
//       "drag-drop"), which the host sends back as the window sends it to the page
//   {"first_screens": true}
//       the later calls' long openings send their first screen ahead, as to the window
// Each output line is one JSON object:
//   {"ready": true, "version": "0.6.0"}     once, when the host takes calls
//   {"id": ID, "answer": VALUE}             the call's answer
//   {"id": ID, "first_screen": VALUE}       before it, once asked for: a long opening's first
//                                           screen (command/first_screen.h)
//   {"id": ID, "error": "texte"}            the call's French error
//   {"event": NAME, "payload": VALUE}       a host event ("lot-progression", the drags)
//   {"dialog_request": N, "command": C, "args": {...}}   a dialog the test must answer
// A line that cannot be read answers {"id": null, "error": ...}, or under the call's id
// when that member can be read. At the end of the input, dialogs still open are answered
// as if cancelled (null, or "Cancel" for a message), the host waits for every call's
// answer and exits 0.

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "call_id.h"
#include "command/event_sink.h"
#include "common/identity.h"
#include "common/json_text.h"
#include "host/argument_depth.h"
#include "host/command_table.h"
#include "host/context_thread.h"
#include "host/dispatcher.h"
#include "host/embedded_files.h"
#include "host/page_calls.h"
#include "host/responder.h"
#include "state/app_state.h"
#include "state/folders.h"
#include "state/user_state_file.h"
#include "zephane/export/output_file.h"
#include "zephane/pdf/engine_loader.h"

namespace zephane::app {
namespace {

// Standard output, one whole line at a time, from any thread.
class Output : public EventSink {
 public:
  // One line of the pieces one after another: a long answer is written where it lies.
  void line(std::initializer_list<std::string_view> pieces) {
    std::lock_guard lock(mutex_);
    for (const std::string_view piece : pieces) std::fwrite(piece.data(), 1, piece.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  void line(std::string_view text) { line({text}); }

  void emit(std::string_view event, std::string payload) override {
    line(R"({"event":)" + json_text(Json(std::string(event))) + R"(,"payload":)" + payload + "}");
  }

 private:
  std::mutex mutex_;
};

// Counts the calls not answered yet, so that the host ends only after the last answer.
class Outstanding {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  void done() {
    std::lock_guard lock(mutex_);
    --count_;
    zero_.notify_all();
  }
  void wait_for_none() {
    std::unique_lock lock(mutex_);
    zero_.wait(lock, [this] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable zero_;
  std::size_t count_ = 0;
};

// The dialogs asked of the test and not answered yet.
class DialogRequests {
 public:
  explicit DialogRequests(Output& output) : output_(output) {}

  void ask(const PageCall& call, Responder responder) {
    std::size_t number = 0;
    {
      std::lock_guard lock(mutex_);
      number = ++last_;
      pending_.emplace(number, Pending{call.command, std::move(responder)});
    }
    output_.line(R"({"dialog_request":)" + std::to_string(number) + R"(,"command":)" +
                 json_text(Json(call.command)) + R"(,"args":)" + json_text(call.arguments) + "}");
  }

  // Error: no such request is open.
  Result<void> answer(std::size_t number, const Json& value) {
    std::optional<Pending> pending = take(number);
    if (!pending)
      return fail("Aucune boîte de dialogue n'attend la réponse " + std::to_string(number));
    pending->responder.send(Reply::answer(json_text(value)));
    return {};
  }

  void cancel_all() {
    std::map<std::size_t, Pending> pending;
    {
      std::lock_guard lock(mutex_);
      pending.swap(pending_);
    }
    for (auto& [number, request] : pending) {
      request.responder.send(Reply::answer(request.command == "message" ? R"("Cancel")" : "null"));
    }
  }

 private:
  struct Pending {
    std::string command;
    Responder responder;
  };

  std::optional<Pending> take(std::size_t number) {
    std::lock_guard lock(mutex_);
    const auto found = pending_.find(number);
    if (found == pending_.end()) return std::nullopt;
    Pending pending = std::move(found->second);
    pending_.erase(found);
    return pending;
  }

  Output& output_;
  std::mutex mutex_;
  std::map<std::size_t, Pending> pending_;
  std::size_t last_ = 0;
};

// Every folder the host writes lies under `root`, for its libraries too.
UpdateSettings test_updates() {
  UpdateSettings settings{.address = "https://127.0.0.1:1/version.json"};
  if (const char* address = std::getenv("ZEPHANE_UPDATE_ADDRESS")) settings.address = address;
  if (const char* authorities = std::getenv("ZEPHANE_UPDATE_AUTHORITIES")) {
    settings.authorities = authorities;
  }
  return settings;
}

Folders folders_under(const std::filesystem::path& root) {
  const std::filesystem::path data = root / "data";
  const std::filesystem::path documents = root / "Documents";
  std::filesystem::create_directories(documents);
  ::setenv("HOME", root.c_str(), 1);
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  Folders folders{data / application_id, documents, std::nullopt, root};
  if (const auto reported = pdf::reported_program_path()) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(*reported, error);
    if (!error) folders.resources = resources_folder_of(canonical);
  }
  return folders;
}

class Host {
 public:
  Host(const Folders& folders, AppContext context)
      : context_(std::move(context)),
        user_state_(folders.data),
        dispatcher_(program_commands(), state_, user_state_, folders, no_link_opener(),
                    test_updates()),
        dialogs_(output_) {
    pdf::load_pdf_engine(state_.engine, folders.resources);
  }

  int run() {
    output_.line(R"({"ready":true,"version":)" + json_text(Json(std::string(version_text))) + "}");
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty()) serve(line);
    }
    dialogs_.cancel_all();
    outstanding_.wait_for_none();
    return 0;
  }

 private:
  void serve(const std::string& line) {
    Json message = Json::parse(line, nullptr, false);
    if (message.is_object() && message.contains("dialog_answer")) {
      answer_dialog(message);
      return;
    }
    if (message.is_object() && message.contains("event")) {
      send_shell_event(message);
      return;
    }
    if (message.is_object() && message.contains("first_screens")) {
      first_screens_ = message["first_screens"] == true;
      return;
    }
    const Json id = message.is_discarded() ? call_id_of_unreadable_line(line)
                    : message.is_object() && message.contains("id") &&
                            !nested_deeper_than(message["id"], max_argument_depth)
                        ? message["id"]
                        : Json();
    Responder responder = responder_for(id);
    Result<PageCall> call = read_page_call(std::move(message));
    if (!call) {
      responder.send(Reply::error(call.error()));
      return;
    }
    switch (route_of(*call, context_.capability)) {
      case PageCallRoute::program:
        dispatcher_.dispatch(call->command, std::move(call->arguments), std::move(responder),
                             output_);
        break;
      case PageCallRoute::dialog:
        dialogs_.ask(*call, std::move(responder));
        break;
      case PageCallRoute::refused:
        responder.send(Reply::error(refused_call_message(call->module, call->command)));
        break;
    }
  }

  void answer_dialog(const Json& message) {
    const Json& number = message["dialog_answer"];
    const bool readable =
        !message.contains("value") || !nested_deeper_than(message["value"], max_argument_depth);
    const Json value = readable && message.contains("value") ? message["value"] : Json();
    if (!readable || !number.is_number_unsigned() ||
        !dialogs_.answer(number.get<std::size_t>(), value).has_value()) {
      output_.line(R"({"id":null,"error":"Réponse de dialogue sans demande ouverte."})");
    }
  }

  void send_shell_event(const Json& message) {
    const Json& event = message["event"];
    if (message.contains("payload") && nested_deeper_than(message["payload"], max_argument_depth)) {
      output_.line(R"({"id":null,"error":"Événement illisible."})");
      return;
    }
    if (!event.is_string()) {
      output_.line(R"({"id":null,"error":"Événement sans nom."})");
      return;
    }
    output_.emit(event.get<std::string>(),
                 json_text(message.contains("payload") ? message["payload"] : Json()));
  }

  Responder responder_for(const Json& id) {
    outstanding_.add();
    const std::string id_text = json_text(id);
    Responder::Ahead ahead = nullptr;
    if (first_screens_) {
      ahead = [this, id_text](std::string first) {
        output_.line({R"({"id":)", id_text, R"(,"first_screen":)", first, "}"});
      };
    }
    Responder::Send send = [this, id_text](Reply reply) {
      if (reply.ok) {
        output_.line({R"({"id":)", id_text, R"(,"answer":)", reply.text, "}"});
      } else {
        output_.line({R"({"id":)", id_text, R"(,"error":)", json_text(Json(reply.text)), "}"});
      }
      outstanding_.done();
    };
    return Responder(std::move(send), std::move(ahead));
  }

  Output output_;
  Outstanding outstanding_;
  bool first_screens_ = false;
  AppContext context_;
  AppState state_;
  UserStateFile user_state_;
  Dispatcher dispatcher_;
  DialogRequests dialogs_;
};

}  // namespace
}  // namespace zephane::app

int main(int argc, char** argv) {
  using namespace zephane::app;
  if (argc != 2) {
    std::fputs("usage: zephane_stdio_host <dossier>\n", stderr);
    return 2;
  }
  std::error_code error;
  const std::filesystem::path root = std::filesystem::absolute(argv[1], error);
  if (error || !std::filesystem::is_directory(root, error)) {
    std::fputs("zephane_stdio_host : le dossier donné n'existe pas\n", stderr);
    return 2;
  }
  const Folders folders = folders_under(root);
  if (std::getenv("ZEPHANE_WITHOUT_UNNAMED_FILES") != nullptr) {
    zephane::exporting::testing::disable_unnamed_files(true);
  }
  zephane::Result<AppContext> context =
      build_app_context_on_startup_thread(embedded_interface_files());
  if (!context) {
    std::fputs((context.error() + "\n").c_str(), stderr);
    return 101;
  }
  Host host(folders, std::move(*context));
  return host.run();
}
