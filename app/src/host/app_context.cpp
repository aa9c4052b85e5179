#include "host/app_context.h"

#include <array>

#include "common/identity.h"
#include "host/bridge_scripts.h"

namespace zephane::app {

namespace {

constexpr std::string_view main_window = "main";

// The commands take no address: they travel through the page's message handler, so the
// page needs no connection at all.
constexpr std::array<std::string_view, 10> policy_directives = {
    "default-src 'self'", "img-src 'self' data:", "style-src 'self' 'unsafe-inline'",
    "script-src 'self'",  "connect-src 'none'",   "font-src 'self'",
    "object-src 'none'",  "frame-src 'none'",     "form-action 'none'",
    "base-uri 'none'"};

PackageInfo package_info() {
  SemanticVersion version;
  if (auto parsed = parse_semantic_version(version_text)) version = std::move(*parsed);
  return PackageInfo{std::string(product_name),
                     std::move(version),
                     std::string(package_description),
                     std::string(package_name),
                     {}};
}

WindowConfig main_window_config() {
  WindowConfig window;
  window.label = main_window;
  window.title = product_name;
  window.content = "/index.html";
  window.width = 1320;
  window.height = 860;
  window.min_width = 980;
  window.min_height = 620;
  return window;
}

Capability page_capability() {
  return Capability{{{"dialog", "message"}, {"dialog", "open"}, {"dialog", "save"}}};
}

}  // namespace

bool Capability::allows(std::string_view module, std::string_view command) const {
  for (const Grant& grant : grants) {
    if (grant.module == module && grant.command == command) return true;
  }
  return false;
}

std::string content_security_policy() {
  std::string policy;
  for (std::string_view directive : policy_directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive;
  }
  return policy;
}

AppContext build_app_context(std::span<const EmbeddedFile> embedded_files) {
  EmbeddedFiles files(embedded_files);
  std::optional<std::string> icon;
  if (auto png = files.lookup("/icon.png")) icon = std::move(*png);
  return AppContext{std::string(application_id),
                    package_info(),
                    main_window_config(),
                    content_security_policy(),
                    std::move(files),
                    std::move(icon),
                    page_capability(),
                    BridgeScripts{std::string(transport_script()), std::string(bridge_script())}};
}

}  // namespace zephane::app
