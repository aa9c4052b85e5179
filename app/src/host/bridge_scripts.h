#pragma once

// The scripts every page of the window receives before its own: the window's transport,
// then the bridge object `window.zephane` of ui/bridge.js, through which alone the page
// reaches the host. The interface tests run the same bridge object over a transport of
// their own; ui/bridge.js says what the object offers.

#include <string_view>

namespace zephane::app {

// The name of the page's message handler: window.webkit.messageHandlers.<name>.
inline constexpr std::string_view bridge_handler_name = "zephane";

// The function the host calls to deliver an event: <name>(event, payload).
inline constexpr std::string_view event_receiver_name = "__zephaneEvent";

// The module of the transport's own calls, {module, command: "suite", args: {ticket}}: the
// next part of a long answer, as {ok, value, rest} with the part's JSON text and the number
// of parts after it.
inline constexpr std::string_view answer_parts_module = "reponse";

// Sets globalThis.zephaneTransport: each message goes to the page's message handler as its
// JSON text, and the handler's reply is {ok, value} with the answer's JSON text, which the
// transport parses, or {ok: false, error}. A long answer's reply is {ok, ticket, first}: the
// transport hands its first screen, when it has one, to the caller's `early`
// (post(message, early)) and waits for what that gives, then reads its parts one after the
// other (answer_parts.h) and makes the answer's value of them.
std::string_view transport_script();

// The text of ui/bridge.js, packed at build time.
std::string_view bridge_script();

}  // namespace zephane::app
