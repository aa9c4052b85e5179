#include "host/bridge_scripts.h"

namespace zephane::app {

std::string_view transport_script() {
  return R"js((() => {
  // A message crosses as its JSON text: the engine copies one text at once, where it copies
  // a list of 140,000 detection ids to the host value by value, half a second of the page's
  // time and as much of the window's.
  const send = (message) =>
    window.webkit.messageHandlers.zephane.postMessage(JSON.stringify(message));
  // The next part of a long answer: its value, and the parts still to come after it.
  const nextPart = async (ticket) => {
    const reply = await send({ module: 'reponse', command: 'suite', args: { ticket } });
    if (!reply.ok) throw new Error(reply.error);
    return { value: JSON.parse(reply.value), rest: reply.rest };
  };
  // A long answer, read a part at a time so that the page draws between them: its first
  // screen first when it has one, the rest once the page has drawn it, the answer with its
  // long lists empty, then the lists' slices, each put at the end of its list.
  const partsOf = async (reply, early) => {
    if (reply.first !== undefined && early) {
      try {
        await early(JSON.parse(reply.first));
      } catch (error) {
        console.error(error);
      }
    }
    let { value, rest } = await nextPart(reply.ticket);
    while (rest > 0) {
      const part = await nextPart(reply.ticket);
      let list = value;
      for (const step of part.value.at) list = list[step];
      for (const item of part.value.items) list.push(item);
      rest = part.rest;
    }
    return value;
  };
  const unwrap = async (reply, early) => {
    if (!reply.ok) return reply;
    try {
      const value = reply.ticket === undefined ? JSON.parse(reply.value) : await partsOf(reply, early);
      return { ok: true, value };
    } catch {
      return { ok: false, error: 'réponse illisible' };
    }
  };
  globalThis.zephaneTransport = Object.freeze({
    post: (message, early) => send(message).then((reply) => unwrap(reply, early)),
  });
})();
)js";
}

}  // namespace zephane::app
