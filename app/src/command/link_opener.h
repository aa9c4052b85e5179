#pragma once

// Opening a web link in the user's default browser: the window does it through the
// desktop's handler; elsewhere no browser is started.

#include <string>

#include "zephane/result.h"

namespace zephane::app {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Hands `url` to the browser without waiting for it. Error: the system's text.
  virtual Result<void> open(const std::string& url) = 0;
};

// Starts nothing and says so: for hosts without a desktop.
LinkOpener& no_link_opener();

}  // namespace zephane::app
