/*
 * Holds the two scripts that give a page its `window.zephane` object. The first posts calls to the
 * native handler and turns each reply into a resolved or rejected promise; with no handler, calls
 * reject. It also keeps listeners by event name and delivers an event to a copy of the set, so a
 * callback may stop listening during delivery, and one that throws doesn't block the rest. The
 * second builds its dialogs on the first's `call`, so it must run after it.
 */
#include "bridge_scripts.h"

namespace zephane::app {

namespace {

// Each call posts {module, command, args} and gets {ok, value} or {ok: false, error}.
constexpr std::string_view bridge = R"js((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.zephane;
  const listeners = new Map();

  const call = (module, command, args) => {
    if (!handler) return Promise.reject('Le lien avec Zephane est indisponible.');
    const message = { module: String(module), command: String(command),
                      args: args === undefined || args === null ? {} : args };
    return handler.postMessage(message).then(
      (reply) => (reply && reply.ok ? reply.value : Promise.reject(reply ? reply.error : '')));
  };

  const listen = (event, callback) => {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    const entry = (payload) => callback(payload);
    listeners.get(name).add(entry);
    return () => { listeners.get(name).delete(entry); };
  };

  Object.defineProperty(window, '__zephaneEvent', {
    value: (event, payload) => {
      for (const entry of [...(listeners.get(event) || [])]) {
        try { entry(payload); } catch (error) { console.error(error); }
      }
    },
  });

  Object.defineProperty(window, 'zephane', {
    value: {
      invoke: (name, args) => call('app', name, args),
      listen,
      call,
    },
    enumerable: true,
  });
})();
)js";

// Does nothing when the bridge is absent, and freezes it once the dialogs are added. The text and
// buttons are merged last, so options can't replace them. window.confirm returns a promise here,
// which is truthy at once: page code must await it to learn the answer.
constexpr std::string_view dialog = R"js((() => {
  'use strict';
  const bridge = window.zephane;
  if (!bridge) return;
  const message = (text, options, buttons) => bridge.call('dialog', 'message',
    Object.assign({}, options || {}, { message: String(text), buttons }));

  const dialog = Object.freeze({
    message: (text, options) => message(text, options, 'Ok').then(() => undefined),
    ask: (text, options) => message(text, options, 'YesNo').then((answer) => answer === 'Yes'),
    confirm: (text, options) => message(text, options, 'OkCancel').then((answer) => answer === 'Ok'),
    open: (options) => bridge.call('dialog', 'open', options || {}),
    save: (options) => bridge.call('dialog', 'save', options || {}),
  });
  Object.defineProperty(bridge, 'dialog', { value: dialog, enumerable: true });
  Object.freeze(bridge);

  window.alert = (text) => { dialog.message(String(text === undefined ? '' : text)).catch(() => {}); };
  window.confirm = (text) => dialog.confirm(String(text === undefined ? '' : text));
})();
)js";

}  // namespace

// The view points to a constant that lives as long as the program.
std::string_view bridge_script() { return bridge; }
std::string_view dialog_script() { return dialog; }

}  // namespace zephane::app
