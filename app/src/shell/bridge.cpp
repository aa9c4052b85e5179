#include "shell/bridge.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/ascii_json.h"
#include "common/json_text.h"
#include "common/secret_text.h"
#include "host/answer_parts.h"
#include "host/bridge_scripts.h"
#include "host/page_calls.h"
#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"
#include "shell/page_reply.h"
#include "shell/pending_parts.h"

namespace zephane::app::shell {

namespace {

// One answer on its way to the page, made on the thread that answered. An answer crosses in
// ASCII, which the engine holds and copies to the page as one byte a character where a French
// text took two: 0.2 s for 20 MB, 0.4 s before. Made so, and a long one cut into parts, on
// that thread; the main loop only hands it over. A long answer's ticket goes first, with the
// document's first screen when it was sent ahead, so that the page draws it while the parts
// are being cut.
class Crossing {
 public:
  Crossing(JSCValue* message, WebKitScriptMessageReply* reply,
           std::shared_ptr<PendingParts> pending_parts)
      : page_(std::make_unique<PageReply>(message, reply)),
        pending_parts_(std::move(pending_parts)) {}

  void ahead(std::string first_screen) { open_ticket(ascii_json_text(std::move(first_screen))); }

  void answer(Reply answer) {
    if (!ticket_ && (!answer.ok || answer.text.size() <= long_answer_bytes)) {
      if (answer.ok) answer.text = ascii_json_text(std::move(answer.text));
      post_to_main_thread([page = std::move(page_), answer = std::move(answer)]() mutable {
        std::move(*page).answer(std::move(answer));
      });
      return;
    }
    if (!ticket_) open_ticket(std::nullopt);
    // No part after a ticket answers the page's next call with an error.
    std::vector<std::string> parts;
    if (answer.ok) parts = answer_parts(ascii_json_text(std::move(answer.text)));
    post_to_main_thread(
        [pending_parts = pending_parts_, ticket = ticket_, parts = std::move(parts)]() mutable {
          pending_parts->fill(*ticket, std::move(parts));
        });
  }

 private:
  // The ticket is given on the main loop, which then hands over the parts after it.
  void open_ticket(std::optional<std::string> first) {
    ticket_ = std::make_shared<std::uint64_t>(0);
    post_to_main_thread([page = std::move(page_), pending_parts = pending_parts_, ticket = ticket_,
                         first = std::move(first)]() mutable {
      *ticket = pending_parts->open();
      std::move(*page).ticket(*ticket, std::move(first));
    });
  }

  std::unique_ptr<PageReply> page_;
  std::shared_ptr<PendingParts> pending_parts_;
  std::shared_ptr<std::uint64_t> ticket_;
};

// A responder whose answer reaches the page through `reply`, on the main loop, taking a long
// opening's first screen ahead of it.
Responder page_responder(JSCValue* message, WebKitScriptMessageReply* reply,
                         std::shared_ptr<PendingParts> pending_parts) {
  auto crossing = std::make_shared<Crossing>(message, reply, std::move(pending_parts));
  return Responder([crossing](Reply answer) { crossing->answer(std::move(answer)); },
                   [crossing](std::string first) { crossing->ahead(std::move(first)); });
}

// The next part of a long answer: {ticket} names the answer.
void serve_next_part(JSCValue* message, WebKitScriptMessageReply* reply, const PageCall& call,
                     PendingParts& pending_parts) {
  PageReply request(message, reply);
  const auto ticket = call.arguments.find("ticket");
  if (call.command != "suite" || ticket == call.arguments.end() || !ticket->is_number_unsigned()) {
    std::move(request).answer(Reply::error("réponse illisible"));
    return;
  }
  pending_parts.next(ticket->get<std::uint64_t>(), std::move(request));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer bridge) {
  static_cast<Bridge*>(bridge)->serve(message, reply);
  return TRUE;
}

void add_script(WebKitUserContentManager* manager, const std::string& source) {
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

void Bridge::attach(WebKitUserContentManager* manager, const BridgeScripts& scripts) {
  const std::string signal =
      "script-message-with-reply-received::" + std::string(bridge_handler_name);
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, std::string(bridge_handler_name).c_str(), nullptr);
  add_script(manager, scripts.transport);
  add_script(manager, scripts.bridge);
}

Bridge::Bridge(const Capability& capability, CommandHandler handler, Dialogs* dialogs,
               EventSink& events)
    : capability_(capability),
      handler_(std::move(handler)),
      dialogs_(dialogs),
      events_(events),
      pending_parts_(std::make_shared<PendingParts>()) {}

Bridge::~Bridge() = default;

void Bridge::serve(JSCValue* message, WebKitScriptMessageReply* reply) {
  // The transport sends each call as its JSON text.
  const GCharPtr text(jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr);
  Json parsed = text ? Json::parse(text.get(), nullptr, false) : Json();
  // The call may carry a password; the parsed arguments are wiped after their command.
  if (text) wipe_bytes(text.get(), std::strlen(text.get()));
  Result<PageCall> call = read_page_call(std::move(parsed));
  if (call && call->module == answer_parts_module) {
    serve_next_part(message, reply, *call, *pending_parts_);
    return;
  }
  Responder responder = page_responder(message, reply, pending_parts_);
  if (!call) {
    responder.send(Reply::error(call.error()));
    return;
  }
  switch (route_of(*call, capability_)) {
    case PageCallRoute::program:
      handler_(call->command, std::move(call->arguments), std::move(responder), events_);
      break;
    case PageCallRoute::dialog:
      if (dialogs_ != nullptr) {
        dialogs_->serve(call->command, call->arguments, std::move(responder));
        break;
      }
      [[fallthrough]];
    case PageCallRoute::refused:
      responder.send(Reply::error(refused_call_message(call->module, call->command)));
      break;
  }
}

}  // namespace zephane::app::shell
