#pragma once

// Calls commands through the dispatcher as a transport would, with a fresh state and a
// data folder of its own, and collects each call's answer with the thread that sent it.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "command/event_sink.h"
#include "common/json_kinds.h"
#include "host/command_table.h"
#include "host/dispatcher.h"
#include "host/responder.h"
#include "state/app_state.h"
#include "state/folders.h"
#include "state/update_settings.h"
#include "state/user_state_file.h"

namespace zephane::app {

// How a failed expectation shows an answer.
inline void PrintTo(const Reply& reply, std::ostream* out) {
  *out << (reply.ok ? "answer " : "error ") << reply.text;
}

}  // namespace zephane::app

namespace zephane::app::testing {

// A folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zephane-app-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    std::error_code error;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Keeps the events sent, in their order, from any thread; `on_emit` runs for each one on
// the sending thread, after it is kept.
class RecordedEvents : public EventSink {
 public:
  struct Event {
    std::string name;
    std::string payload;
  };
  void emit(std::string_view event, std::string payload) override {
    {
      const std::lock_guard lock(mutex_);
      events_.push_back({std::string(event), payload});
    }
    if (on_emit) on_emit(event, payload);
  }
  std::vector<Event> events() const {
    const std::lock_guard lock(mutex_);
    return events_;
  }
  std::function<void(std::string_view, const std::string&)> on_emit;

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

// An update address nothing listens at, so that no test reaches the network by mistake.
inline UpdateSettings unreachable_updates() {
  return UpdateSettings{.address = "https://127.0.0.1:1/version.json"};
}

// Records the links it is asked to open; no browser starts.
class RecordedLinks : public LinkOpener {
 public:
  Result<void> open(const std::string& url) override {
    opened.push_back(url);
    return {};
  }
  std::vector<std::string> opened;
};

struct Answer {
  Reply reply;
  std::thread::id thread;
  bool before_return = false;          // sent before dispatch returned
  std::optional<std::string> ahead{};  // sent ahead of the answer, when taken
};

// Whether a call takes what a long answer sends ahead of it, as the window's page does.
enum class Ahead { left, taken };

class DispatchHarness {
 public:
  explicit DispatchHarness(std::span<const Command> commands = program_commands())
      : DispatchHarness(std::nullopt, std::nullopt, commands) {}
  explicit DispatchHarness(UpdateSettings updates)
      : DispatchHarness(std::nullopt, std::nullopt, program_commands(), std::move(updates)) {}

  // With these as the user's Documents folder, the program's resources folder and the
  // user's home folder.
  DispatchHarness(std::optional<std::filesystem::path> documents,
                  std::optional<std::filesystem::path> resources,
                  std::span<const Command> commands = program_commands(),
                  UpdateSettings updates = unreachable_updates(),
                  std::optional<std::filesystem::path> home = std::nullopt)
      : user_state_(data_folder()),
        dispatcher_(std::make_unique<Dispatcher>(
            commands, state_, user_state_,
            Folders{data_folder(), std::move(documents), std::move(resources), std::move(home)},
            links_, std::move(updates))) {}

  std::filesystem::path data_folder() const { return folder_.path() / "data"; }
  AppState& state() { return state_; }
  UserStateFile& user_state() { return user_state_; }
  RecordedEvents& events() { return events_; }
  const std::vector<std::string>& opened_links() const { return links_.opened; }

  // Calls `name` and waits for its one answer: up to ten minutes, as the test's own time
  // limit, since an OCR on a machine busy with other tests can take minutes.
  Answer call(std::string_view name, Json arguments = Json::object(), Ahead ahead = Ahead::left) {
    auto answer = std::make_shared<std::promise<Answer>>();
    auto returned = std::make_shared<std::atomic<bool>>(false);
    auto sent_ahead = std::make_shared<std::optional<std::string>>();
    std::future<Answer> future = answer->get_future();
    Responder::Ahead take = nullptr;
    if (ahead == Ahead::taken) take = [sent_ahead](std::string text) { *sent_ahead = text; };
    dispatcher_->dispatch(name, std::move(arguments),
                          Responder(
                              [answer, returned, sent_ahead](Reply reply) {
                                answer->set_value({std::move(reply), std::this_thread::get_id(),
                                                   !returned->load(), std::move(*sent_ahead)});
                              },
                              std::move(take)),
                          events_);
    returned->store(true);
    if (future.wait_for(std::chrono::minutes(10)) != std::future_status::ready) {
      return {Reply::error("pas de réponse"), {}, false};
    }
    return future.get();
  }

  // Calls `name` with arguments written as JSON text.
  Answer call_text(std::string_view name, std::string_view arguments) {
    return call(name, Json::parse(arguments));
  }

  Dispatcher& dispatcher() { return *dispatcher_; }

 private:
  TemporaryFolder folder_;
  AppState state_;
  UserStateFile user_state_;
  RecordedEvents events_;
  RecordedLinks links_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace zephane::app::testing
