#pragma once

// One reply to a message of the page, as the window's transport unwraps it: the answer's
// JSON text, which the page parses itself, or a long answer's parts. Made and released on
// the main thread only: a command answered on a worker hands it over with its answer.

#include <webkit2/webkit2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/responder.h"
#include "shell/gobject_ptr.h"

namespace zephane::app::shell {

class PageReply {
 public:
  PageReply(JSCValue* message, WebKitScriptMessageReply* reply);
  PageReply(PageReply&&) noexcept = default;
  PageReply& operator=(PageReply&&) = delete;
  ~PageReply();

  // {ok, value} with the answer's text, or {ok: false, error}.
  void answer(Reply reply) &&;
  // A long answer's {ok, ticket, first}: the page asks for its parts by the ticket, having
  // drawn the first screen when there is one.
  void ticket(std::uint64_t ticket, std::optional<std::string> first) &&;
  // One part of a long answer, {ok, value, rest}, `rest` parts coming after it.
  void part(std::string text, std::size_t rest) &&;

 private:
  struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const noexcept {
      webkit_script_message_reply_unref(reply);
    }
  };

  void send(const GObjectPtr<JSCValue>& value);

  std::unique_ptr<WebKitScriptMessageReply, ReplyUnref> reply_;
  GObjectPtr<JSCContext> context_;
};

}  // namespace zephane::app::shell
