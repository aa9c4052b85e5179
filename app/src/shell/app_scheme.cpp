#include "shell/app_scheme.h"

#include <libsoup/soup.h>

#include "shell/gobject_ptr.h"

namespace zephane::app::shell {

namespace {

struct SchemeSource {
  const EmbeddedFiles& files;
  const std::string& policy;
};

GObjectPtr<GInputStream> stream_of(std::string bytes) {
  auto* copy = new std::string(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(
      copy->data(), copy->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
      copy);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(data));
  g_bytes_unref(data);
  return stream;
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* source = static_cast<const SchemeSource*>(data);
  const std::string path = embedded_path_of(webkit_uri_scheme_request_get_uri(request));
  Result<std::string> bytes = fail("hors de l'application");
  if (!path.empty()) bytes = source->files.lookup(path);
  const bool found = bytes.has_value();
  const auto length = static_cast<gint64>(found ? bytes->size() : 0);
  GObjectPtr<GInputStream> stream = stream_of(found ? std::move(*bytes) : std::string());
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), length));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (found) {
    const std::string mime(mime_type_of(path));
    webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
    soup_message_headers_set_content_type(headers, mime.c_str(), nullptr);
  } else {
    webkit_uri_scheme_response_set_status(response.get(), 404, "Not Found");
  }
  soup_message_headers_append(headers, "Content-Security-Policy", source->policy.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

std::string embedded_path_of(std::string_view uri) {
  if (!uri.starts_with(app_origin)) return {};
  std::string_view path = uri.substr(app_origin.size() - 1);
  path = path.substr(0, path.find_first_of("?#"));
  if (path == "/") return "/index.html";
  const GCharPtr decoded(g_uri_unescape_string(std::string(path).c_str(), nullptr));
  return decoded ? std::string(decoded.get()) : std::string();
}

void register_app_scheme(WebKitWebContext* context, const EmbeddedFiles& files,
                         const std::string& content_security_policy) {
  webkit_web_context_register_uri_scheme(
      context, std::string(app_scheme).c_str(), serve,
      new SchemeSource{files, content_security_policy},
      [](gpointer source) { delete static_cast<SchemeSource*>(source); });
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), std::string(app_scheme).c_str());
}

}  // namespace zephane::app::shell
