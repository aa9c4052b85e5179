#include "host/bridge_scripts.h"

namespace zephane::app {

std::string_view transport_script() {
  return R"js(globalThis.zephaneTransport = Object.freeze({
  post: (message) => window.webkit.messageHandlers.zephane.postMessage(message),
});
)js";
}

}  // namespace zephane::app
