#pragma once

// The zephane://app/ scheme: the embedded interface files, each served with its MIME type
// and the content security policy.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "host/embedded_files.h"

namespace zephane::app::shell {

inline constexpr std::string_view app_scheme = "zephane";
inline constexpr std::string_view app_origin = "zephane://app/";

// The embedded file a zephane://app/ address names ("/index.html" for the bare origin), or
// an empty text for any other address.
std::string embedded_path_of(std::string_view uri);

// Registers the scheme on `context`, marked secure so that the page may use the clipboard.
// `files` and the policy must outlive the context.
void register_app_scheme(WebKitWebContext* context, const EmbeddedFiles& files,
                         const std::string& content_security_policy);

}  // namespace zephane::app::shell
