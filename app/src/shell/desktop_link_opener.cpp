/*
 * Asks GIO to launch the default handler for the URL and, on failure, copies the GError's text
 * into the returned message before freeing it.
 */
#include "shell/desktop_link_opener.h"

#include <gio/gio.h>

namespace zephane::app {

Result<void> DesktopLinkOpener::open(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
  std::string message =
      with_detail("Le lien n'a pas pu être ouvert.", error != nullptr ? error->message : "");
  g_clear_error(&error);
  return fail(std::move(message));
}

}  // namespace zephane::app
