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

// A responder whose answer reaches the page through `reply`, on the main loop. An answer
// crosses in ASCII, which the engine holds and copies to the page as one byte a character
// where a French text took two: 0.2 s for 20 MB, 0.4 s before. Made so, and a long one cut
// into parts, on the thread that answered; the main loop only hands it over. A long answer's
// ticket, with its first screen, goes first, so that the page draws it while the parts are
// being cut.
Responder page_responder(JSCValue* message, WebKitScriptMessageReply* reply,
                         std::shared_ptr<PendingParts> pending_parts) {
  auto page = std::make_unique<PageReply>(message, reply);
  return Responder(
      [page = std::move(page), pending_parts = std::move(pending_parts)](Reply answer) mutable {
        if (!answer.ok || answer.text.size() <= long_answer_bytes) {
          if (answer.ok) answer.text = ascii_json_text(std::move(answer.text));
          post_to_main_thread([page = std::move(page), answer = std::move(answer)]() mutable {
            std::move(*page).answer(std::move(answer));
          });
          return;
        }
        std::optional<std::string> first;
        if (answer.first_screen) first = ascii_json_text(std::move(*answer.first_screen));
        auto ticket = std::make_shared<std::uint64_t>(0);
        post_to_main_thread(
            [page = std::move(page), pending_parts, ticket, first = std::move(first)]() mutable {
              *ticket = pending_parts->open();
              std::move(*page).ticket(*ticket, std::move(first));
            });
        std::vector<std::string> parts = answer_parts(ascii_json_text(std::move(answer.text)));
        post_to_main_thread([pending_parts, ticket, parts = std::move(parts)]() mutable {
          pending_parts->fill(*ticket, std::move(parts));
        });
      });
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
  const GCharPtr text(jsc_value_to_json(message, 0));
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
