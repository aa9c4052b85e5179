#pragma once

// Calls the program's commands by name with JSON arguments through the dispatcher, with a
// state of its own and the engine module built beside the test program.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch_harness.h"
#include "state/loaded_document.h"
#include "zephane/guarded.h"
#include "zephane/pdf/engine_loader.h"

namespace zephane::app::testing {

enum class Engine { loaded, missing };

inline std::filesystem::path app_fixture(std::string_view name) {
  return std::filesystem::path(ZEPHANE_APP_FIXTURES) / name;
}

// The dispatcher of the program with the engine module loaded into its state, or the
// loader pointed at a folder that holds none.
class CommandHarness {
 public:
  explicit CommandHarness(
      Engine engine = Engine::loaded,
      std::optional<std::filesystem::path> documents_folder = std::nullopt,
      std::optional<std::filesystem::path> resources = std::filesystem::path(ZEPHANE_RESOURCES),
      std::optional<std::filesystem::path> home = std::nullopt)
      : harness_(std::move(documents_folder), std::move(resources), program_commands(),
                 unreachable_updates(), std::move(home)) {
    const std::vector<std::filesystem::path> folders{
        engine == Engine::loaded ? pdf::reported_program_path()->parent_path() / "pdf"
                                 : std::filesystem::path(ZEPHANE_APP_FIXTURES)};
    pdf::load_pdf_engine_from(harness_.state().engine, pdf::engine_load_error(), folders);
  }

  // Calls `name` through the dispatcher and waits for its one answer.
  Reply call(std::string_view name, const Json& arguments = Json::object()) {
    return harness_.call(name, arguments).reply;
  }

  AppState& state() { return harness_.state(); }
  RecordedEvents& events() { return harness_.events(); }
  DispatchHarness& dispatch() { return harness_; }
  Guarded<DocumentSet>& documents() { return harness_.state().documents; }
  pdf::EngineSlot& engine() { return harness_.state().engine; }

 private:
  DispatchHarness harness_;
};

}  // namespace zephane::app::testing
