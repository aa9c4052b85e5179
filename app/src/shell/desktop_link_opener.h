#pragma once

// Links opened through the desktop's handler for their scheme, never through a shell.

#include "command/link_opener.h"

namespace zephane::app {

class DesktopLinkOpener : public LinkOpener {
 public:
  // Main thread.
  Result<void> open(const std::string& url) override;
};

}  // namespace zephane::app
