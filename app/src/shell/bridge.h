#pragma once

// The page's one way to the host: the script message handler behind window.zephane. Each
// message is routed as page_calls.h says: to the program's commands, to the dialog module,
// or refused. The answer goes back to the page on the main loop, from whichever thread
// sends it; a long one in parts the page's transport reads one after the other.

#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>

#include "command/event_sink.h"
#include "common/json_kinds.h"
#include "host/app_context.h"
#include "host/responder.h"
#include "shell/command_handler.h"
#include "shell/dialogs.h"
#include "shell/pending_parts.h"

namespace zephane::app::shell {

class Bridge {
 public:
  // Every reference must outlive the page; without `dialogs`, dialog calls are refused.
  Bridge(const Capability& capability, CommandHandler handler, Dialogs* dialogs, EventSink& events);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;
  ~Bridge();

  // Registers the handler and the bridge scripts on the page's content manager.
  void attach(WebKitUserContentManager* manager, const BridgeScripts& scripts);

  // Main thread: one message of the page.
  void serve(JSCValue* message, WebKitScriptMessageReply* reply);

 private:
  const Capability& capability_;
  CommandHandler handler_;
  Dialogs* dialogs_;
  EventSink& events_;
  // Shared with the answers on their way, which may come after the page is gone.
  std::shared_ptr<PendingParts> pending_parts_;
};

}  // namespace zephane::app::shell
