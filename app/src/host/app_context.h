#pragma once

// The compiled-in configuration from which the shell builds the application: identity,
// the one window, the content security policy, the embedded interface files, what the
// page may call, the window icon and the scripts every page receives.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/semantic_version.h"
#include "host/embedded_files.h"

namespace zephane::app {

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string description;
  std::string package_name;
  std::vector<std::string> authors;
};

struct WindowConfig {
  std::string label;
  std::string title;
  std::string content;  // the embedded page shown first
  int width = 0;        // inner size, in pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool resizable = true;
  bool file_drops = true;  // files dragged onto the window reach the page as paths
};

// What the page may call besides the program's commands: a module's command is allowed
// when the pair is listed.
struct Capability {
  struct Grant {
    std::string_view module;
    std::string_view command;
  };
  std::vector<Grant> grants;  // all for the one window, "main"

  bool allows(std::string_view module, std::string_view command) const;
};

struct BridgeScripts {
  std::string transport;  // how the bridge object reaches the window's message handler
  std::string bridge;     // the global bridge object: invoke, listen, call, dialog
};

struct AppContext {
  std::string application_id;
  PackageInfo package;
  WindowConfig window;
  std::string content_security_policy;
  EmbeddedFiles files;
  std::optional<std::string> window_icon_png;  // none when the icon cannot be read
  Capability capability;
  BridgeScripts scripts;
};

// The page's content security policy: ten directives joined by "; ".
std::string content_security_policy();

// Builds the context around the embedded files. Run once, on the start-up thread.
AppContext build_app_context(std::span<const EmbeddedFile> embedded_files);

}  // namespace zephane::app
