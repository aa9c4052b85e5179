// The bridge object `window.zephane`, through which alone the page reaches the host. The
// program's window and the interface tests both run this file before the page's own
// scripts, after setting `globalThis.zephaneTransport`; only that transport differs:
//
//   zephaneTransport.post({module, command, args}, early) -> Promise of {ok: true, value} or
//     {ok: false, error}, the error being the host's French text; `early`, when given, may be
//     called before with the first screen of an opened document's long answer, the rest of
//     which is read once what it returns has settled
//   window.__zephaneEvent(event, payload) is defined here; the host calls it for each event
//
//   zephane.invoke(name, args, early)  a program command; resolves with its JSON answer,
//                                rejects with its French error text. For a long answer of
//                                ouvrir_document or ouvrir_exemple, `early(first)` may be
//                                called before, with the same answer holding only what the
//                                first screen shows of the document's analysis; the rest
//                                waits for the promise it gives
//   zephane.listen(event, fn)    fn(payload) for each host event of that name; returns the
//                                function that stops listening. Events: "lot-progression",
//                                and the file drags "drag-enter", "drag-leave" and
//                                "drag-drop" ({paths: [...]}, the dropped files' paths)
//   zephane.call(module, command, args)  a shell command; only the grants of the window's
//                                capability are served, others reject
//   zephane.dialog.message(text, options)  options: title, kind ("info", "warning",
//   zephane.dialog.ask(text, options)      "error"), okLabel, cancelLabel; ask and confirm
//   zephane.dialog.confirm(text, options)  resolve true when the first button is chosen
//   zephane.dialog.open(options)   options: title, multiple, directory, defaultPath,
//                                  filters [{name, extensions}]; resolves a path, a list of
//                                  paths (multiple), or null when cancelled
//   zephane.dialog.save(options)   options: title, defaultPath, filters; a path or null
//
// alert(text) shows a message and returns at once; confirm(text) resolves true for "OK".
(() => {
  'use strict';
  const transport = globalThis.zephaneTransport;
  const listeners = new Map();

  const call = (module, command, args, early) => {
    if (!transport) return Promise.reject('Le lien avec Zephane est indisponible.');
    const message = {
      module: String(module),
      command: String(command),
      args: args === undefined || args === null ? {} : args,
    };
    return Promise.resolve(transport.post(message, early)).then(
      (reply) =>
        reply && reply.ok ? reply.value : Promise.reject(reply ? String(reply.error) : ''),
      (failure) => Promise.reject(String((failure && failure.message) || failure)),
    );
  };

  const listen = (event, callback) => {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    const entry = (payload) => callback(payload);
    listeners.get(name).add(entry);
    return () => {
      listeners.get(name).delete(entry);
    };
  };

  Object.defineProperty(window, '__zephaneEvent', {
    value: (event, payload) => {
      for (const entry of [...(listeners.get(event) || [])]) {
        try {
          entry(payload);
        } catch (error) {
          console.error(error);
        }
      }
    },
  });

  const message = (text, options, buttons) =>
    call('dialog', 'message', Object.assign({}, options || {}, { message: String(text), buttons }));

  const dialog = Object.freeze({
    message: (text, options) => message(text, options, 'Ok').then(() => undefined),
    ask: (text, options) => message(text, options, 'YesNo').then((answer) => answer === 'Yes'),
    confirm: (text, options) =>
      message(text, options, 'OkCancel').then((answer) => answer === 'Ok'),
    open: (options) => call('dialog', 'open', options || {}),
    save: (options) => call('dialog', 'save', options || {}),
  });

  Object.defineProperty(window, 'zephane', {
    value: Object.freeze({
      invoke: (name, args, early) => call('app', name, args, early),
      listen,
      call: (module, command, args) => call(module, command, args),
      dialog,
    }),
    enumerable: true,
  });

  window.alert = (text) => {
    dialog.message(String(text === undefined ? '' : text)).catch(() => {});
  };
  window.confirm = (text) => dialog.confirm(String(text === undefined ? '' : text));
})();
