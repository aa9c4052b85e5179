#pragma once

// Where host events go: the page in the window, or the test host's output.

#include <string>
#include <string_view>

namespace zephane::app {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Any thread; never waits for the page. `payload` is a JSON text.
  virtual void emit(std::string_view event, std::string payload) = 0;
};

}  // namespace zephane::app
