#include "shell/bridge.h"

#include <string>

#include "bridge_scripts.h"
#include "json_text.h"
#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"

namespace zephane::app::shell {

namespace {

// The envelope the bridge script unwraps: {ok, value} or {ok: false, error}.
std::string envelope_of(const Reply& reply) {
  if (reply.ok) return R"({"ok":true,"value":)" + reply.text + "}";
  return R"({"ok":false,"error":)" + json_text(Json(reply.text)) + "}";
}

struct ReplyBox {
  void operator()(WebKitScriptMessageReply* reply) const noexcept {
    webkit_script_message_reply_unref(reply);
  }
};
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyBox>;

// A responder whose answer reaches the page through `reply`, on the main loop.
Responder page_responder(JSCValue* message, WebKitScriptMessageReply* reply) {
  auto context = adopt_new_reference(jsc_value_get_context(message));
  auto owned = std::make_shared<ReplyPtr>(webkit_script_message_reply_ref(reply));
  auto shared_context = std::make_shared<GObjectPtr<JSCContext>>(std::move(context));
  return Responder([owned, shared_context](Reply answer) {
    post_to_main_thread([owned, shared_context, answer = std::move(answer)]() {
      const std::string text = envelope_of(answer);
      const GObjectPtr<JSCValue> value(
          jsc_value_new_from_json(shared_context->get(), text.c_str()));
      if (value) {
        webkit_script_message_reply_return_value(owned->get(), value.get());
      } else {
        webkit_script_message_reply_return_error_message(owned->get(), "réponse illisible");
      }
    });
  });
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

std::string refused_call_message(std::string_view module, std::string_view command) {
  return "Commande refusée : « " + std::string(module) + "." + std::string(command) + " »";
}

void Bridge::attach(WebKitUserContentManager* manager, const BridgeScripts& scripts) {
  const std::string signal =
      "script-message-with-reply-received::" + std::string(bridge_handler_name);
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, std::string(bridge_handler_name).c_str(), nullptr);
  add_script(manager, scripts.bridge);
  add_script(manager, scripts.dialog);
}

void Bridge::serve(JSCValue* message, WebKitScriptMessageReply* reply) {
  Responder responder = page_responder(message, reply);
  const GCharPtr text(jsc_value_to_json(message, 0));
  Json call = text ? Json::parse(text.get(), nullptr, false) : Json();
  if (!call.is_object() || !call.contains("module") || !call["module"].is_string() ||
      !call.contains("command") || !call["command"].is_string()) {
    responder.send(Reply::error("Appel illisible."));
    return;
  }
  const std::string module = call["module"];
  const std::string command = call["command"];
  Json arguments = call.contains("args") ? std::move(call["args"]) : Json::object();
  if (module == "app") {
    handler_(command, std::move(arguments), std::move(responder), events_);
  } else if (module == "dialog" && dialogs_ != nullptr && capability_.allows(module, command)) {
    dialogs_->serve(command, arguments, std::move(responder));
  } else {
    responder.send(Reply::error(refused_call_message(module, command)));
  }
}

}  // namespace zephane::app::shell
