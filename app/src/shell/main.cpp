// Zephane: finds personal data in documents and writes masked or pseudonymised copies.

#include <unistd.h>

#include <cstdio>

#include "shell/run_application.h"

int main() {
  const int status = zephane::app::shell::run_application();
  // Nothing is saved at exit and the state is never torn down: the process ends at once.
  std::fflush(nullptr);
  _exit(status);
}
