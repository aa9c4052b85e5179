/*
 * Downloads a small text into memory with libcurl's easy interface. The process-wide set-up comes
 * first, then each call makes its own handle, sets its options and blocks in the transfer, while
 * keep_body gathers the pieces in a Body local to that call. Set-up failures, replies that are too
 * large and other transfer failures each get their own message.
 */
#include "updates/manifest_fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "common/identity.h"

namespace zephane::app {

namespace {

constexpr long time_limit_seconds = 15;
constexpr long max_redirections = 5;

struct Body {
  std::string body;
  bool too_large = false;
};

// libcurl calls this for each piece received; answering fewer bytes than it was given makes the
// transfer fail.
std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* target) {
  auto& reply = *static_cast<Body*>(target);
  const std::size_t bytes = size * count;
  // A reply of exactly 1,048,576 bytes is kept: with 1,048,000 held, a piece of 576 still fits and
  // one of 577 ends the transfer.
  if (reply.body.size() + bytes > max_manifest_bytes) {
    reply.too_large = true;
    return 0;  // ends the transfer
  }
  reply.body.append(data, bytes);
  return bytes;
}

// libcurl's global set-up, once for the process, before the first handle.
CURLcode global_setup() {
  // Threads arriving together wait for the one set-up. Its result is kept, so a failure is
  // answered again by later calls without another try.
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return code;
}

using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// The handle keeps a pointer to `reply`, which must stay in place until the transfer ends.
CURLcode configure(CURL* curl, const UpdateSettings& settings, Body& reply,
                   const std::string& agent) {
  const auto set = [&](CURLoption option, auto value) {
    return curl_easy_setopt(curl, option, value);
  };
  // The list is evaluated in order and in full before the loop looks at it, so the first failure
  // is the one returned. CURLOPT_NOSIGNAL keeps libcurl from using signals for its time limits,
  // which matters because any thread may fetch.
  for (const CURLcode code : {
           set(CURLOPT_URL, settings.address.c_str()),
           set(CURLOPT_PROTOCOLS_STR, "https"),
           set(CURLOPT_REDIR_PROTOCOLS_STR, "https"),
           set(CURLOPT_FOLLOWLOCATION, 1L),
           set(CURLOPT_MAXREDIRS, max_redirections),
           set(CURLOPT_TIMEOUT, time_limit_seconds),
           set(CURLOPT_FAILONERROR, 1L),
           set(CURLOPT_SSL_VERIFYPEER, 1L),
           set(CURLOPT_SSL_VERIFYHOST, 2L),
           set(CURLOPT_NOSIGNAL, 1L),
           set(CURLOPT_NOPROGRESS, 1L),
           set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_manifest_bytes)),
           set(CURLOPT_USERAGENT, agent.c_str()),
           set(CURLOPT_WRITEFUNCTION, keep_body),
           set(CURLOPT_WRITEDATA, static_cast<void*>(&reply)),
       }) {
    if (code != CURLE_OK) return code;
  }
  // When left unset, libcurl uses the bundle it was set up with by default.
  if (settings.authorities) return set(CURLOPT_CAINFO, settings.authorities->c_str());
  return CURLE_OK;
}

Result<std::string> setup_failure(CURLcode code) {
  return fail(with_detail("Vérification impossible : la connexion n'a pas pu être préparée.",
                          curl_easy_strerror(code)));
}

}  // namespace

Result<std::string> fetch_manifest(const UpdateSettings& settings) {
  if (const CURLcode code = global_setup(); code != CURLE_OK) return setup_failure(code);
  const Handle curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return setup_failure(CURLE_FAILED_INIT);
  Body reply;
  const std::string agent = std::string(product_name) + "/" + std::string(version_text);
  if (const CURLcode code = configure(curl.get(), settings, reply, agent); code != CURLE_OK) {
    return setup_failure(code);
  }
  const CURLcode code = curl_easy_perform(curl.get());
  // Tested before the general failure: when keep_body stops the transfer, `code` is an error as
  // well, and the user would be told that the server is unreachable.
  if (reply.too_large || code == CURLE_FILESIZE_EXCEEDED) return fail(unreadable_reply_message);
  if (code != CURLE_OK) return fail(unreachable_server_message);
  return std::move(reply.body);
}

}  // namespace zephane::app
