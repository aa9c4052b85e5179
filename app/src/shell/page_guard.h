#pragma once

// What the page may not do: leave zephane://app/, open windows, or show WebKit's own
// blocking dialogs (the dialog module replaces alert and confirm).

#include <webkit2/webkit2.h>

#include <string_view>

namespace zephane::app::shell {

// True for an address inside the application.
bool is_app_address(std::string_view uri);

void guard_page(WebKitWebView* view);

}  // namespace zephane::app::shell
