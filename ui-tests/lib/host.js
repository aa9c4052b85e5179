// The real host, driven through the stdio test host: one JSON object per line each way.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');

const ROOT = path.resolve(__dirname, '../..');

// A host made slow on purpose, to find the journeys that read a state before it comes: with
// ZEPHANE_HOST_DELAY_MS set, each line the host writes is taken after a random pause of up
// to that many milliseconds, the lines kept in their order.
const DELAY_MS = Number(process.env.ZEPHANE_HOST_DELAY_MS ?? 0);
const pause = () => new Promise((resolve) => setTimeout(resolve, Math.random() * DELAY_MS));

/** The stdio host built by scripts/build test, or the one named by ZEPHANE_STDIO_HOST. */
function hostProgram() {
  const program =
    process.env.ZEPHANE_STDIO_HOST ??
    path.join(ROOT, 'build/test/app/tests/host/zephane_stdio_host');
  if (!fs.existsSync(program)) {
    throw new Error(`stdio test host not found: ${program} (run scripts/build test)`);
  }
  return program;
}

/** A fresh home for one host: it keeps HOME and its XDG folders under it. */
function makeHome() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-ui-'));
}

class Host {
  /**
   * Starts the host with `home` holding its folders. `onEvent(event, payload)` gets the
   * host's events; `onDialog(command, args)` answers its dialog requests; `env` adds to its
   * environment (the update check's address and authorities).
   */
  constructor(home, { onEvent, onDialog, env = {} }) {
    this.home = home;
    this.onEvent = onEvent;
    this.onDialog = onDialog;
    this.next = 1;
    this.pending = new Map();
    this.stderr = '';
    this.process = spawn(hostProgram(), [home], {
      stdio: ['pipe', 'pipe', 'pipe'],
      env: { ...process.env, ...env },
    });
    this.process.stderr.on('data', (chunk) => {
      this.stderr += chunk;
    });
    // Once its output is closed and every line of it taken.
    this.taken = Promise.resolve();
    this.exited = new Promise((resolve) =>
      this.process.on('close', (code) => this.taken.then(() => resolve(code))),
    );
    this.exited.then((code) => {
      for (const { reject } of this.pending.values()) {
        reject(new Error(`host exited (${code}): ${this.stderr}`));
      }
      this.pending.clear();
    });
    this.ready = new Promise((resolve, reject) => {
      this.onReady = resolve;
      this.exited.then((code) => reject(new Error(`host exited (${code}): ${this.stderr}`)));
    });
    this.ready.catch(() => {});
    readline.createInterface({ input: this.process.stdout }).on('line', (line) => {
      if (DELAY_MS > 0) this.taken = this.taken.then(pause).then(() => this.take(line));
      else this.take(line);
    });
    this.strays = [];
  }

  /** One line the host wrote: its readiness, an event, a dialog request or an answer. */
  take(line) {
    const message = JSON.parse(line);
    if ('ready' in message) {
      this.onReady();
    } else if ('event' in message) {
      this.onEvent(message.event, message.payload);
    } else if ('dialog_request' in message) {
      Promise.resolve()
        .then(() => this.onDialog(message.command, message.args))
        .then((value) => this.write({ dialog_answer: message.dialog_request, value }));
    } else if ('first_screen' in message && this.pending.has(message.id)) {
      this.pending.get(message.id).first = message.first_screen;
    } else {
      const waiting = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (waiting) waiting.resolve(message);
      else this.strays.push(line);
    }
  }

  write(message) {
    this.process.stdin.write(JSON.stringify(message) + '\n');
  }

  /** Has the later long openings send their first screen ahead, as they do to the window. */
  takeFirstScreens() {
    this.write({ first_screens: true });
  }

  /**
   * Sends a bridge message {module, command, args}; resolves with {ok, value} or {ok, error},
   * with `first` beside the value when the host sent a first screen ahead of it.
   */
  post(message) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      const waiting = { resolve: (reply) => resolve({ reply, first: waiting.first }), reject };
      this.pending.set(id, waiting);
      this.write({ id, ...message });
    }).then(({ reply, first }) => {
      if ('error' in reply) return { ok: false, error: reply.error };
      return first === undefined
        ? { ok: true, value: reply.answer }
        : { ok: true, value: reply.answer, first };
    });
  }

  /** A program command: its answer, or a rejection with its French message. */
  async invoke(command, args = {}) {
    const reply = await this.post({ module: 'app', command, args });
    if (!reply.ok) throw new Error(reply.error);
    return reply.value;
  }

  /** Has the host send a shell event to the page (the file drags), as the window would. */
  emit(event, payload) {
    this.write({ event, payload });
  }

  /** The per-user state file the host keeps. */
  stateFile() {
    return path.join(this.home, 'data', 'fr.zephane.Zephane', 'etat.json');
  }

  /** Ends the host; rejects when it did not exit cleanly (a sanitizer report, a crash). */
  async close() {
    this.process.stdin.end();
    const timer = setTimeout(() => this.process.kill('SIGKILL'), 5000);
    const code = await this.exited;
    clearTimeout(timer);
    if (code !== 0) throw new Error(`the host exited with ${code}:\n${this.stderr}`);
    if (this.strays.length > 0) throw new Error(`lines without a call: ${this.strays.join('\n')}`);
  }
}

module.exports = { Host, makeHome };
