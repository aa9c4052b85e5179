// The real host, driven through the stdio test host: one JSON object per line each way.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');

const ROOT = path.resolve(__dirname, '../..');

/** The stdio host built by scripts/build test, or the one named by ZEPHANE_TEST_HOST. */
function hostProgram() {
  const program =
    process.env.ZEPHANE_TEST_HOST ?? path.join(ROOT, 'build/test/app/zephane-test-host');
  if (!fs.existsSync(program))
    throw new Error(`stdio test host not found: ${program} (run scripts/build test)`);
  return program;
}

/** A fresh home for one host: HOME and the XDG folders under one temporary folder. */
function makeHome() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-ui-'));
  for (const folder of ['data', 'config', 'cache', 'Documents'])
    fs.mkdirSync(path.join(home, folder));
  return home;
}

class Host {
  /**
   * Starts the host with `home` as HOME and XDG folders. `onEvent(event, payload)` gets the
   * host's events; `onDialog(command, args)` answers its dialog requests.
   */
  constructor(home, { onEvent, onDialog }) {
    this.home = home;
    this.next = 1;
    this.pending = new Map();
    this.stderr = '';
    this.process = spawn(hostProgram(), [], {
      env: {
        ...process.env,
        HOME: home,
        XDG_DATA_HOME: path.join(home, 'data'),
        XDG_CONFIG_HOME: path.join(home, 'config'),
        XDG_CACHE_HOME: path.join(home, 'cache'),
        XDG_DOCUMENTS_DIR: path.join(home, 'Documents'),
      },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    this.process.stderr.on('data', (chunk) => {
      this.stderr += chunk;
    });
    this.exited = new Promise((resolve) => this.process.on('exit', resolve));
    this.exited.then((code) => {
      for (const { reject } of this.pending.values())
        reject(new Error(`host exited (${code}): ${this.stderr}`));
      this.pending.clear();
    });
    readline.createInterface({ input: this.process.stdout }).on('line', (line) => {
      const message = JSON.parse(line);
      if ('event' in message) {
        onEvent(message.event, message.payload);
      } else if ('dialog' in message) {
        Promise.resolve()
          .then(() => onDialog(message.command, message.args))
          .then((answer) => this.write({ dialog: message.dialog, answer }));
      } else {
        const waiting = this.pending.get(message.id);
        this.pending.delete(message.id);
        waiting?.resolve(message);
      }
    });
  }

  write(message) {
    this.process.stdin.write(JSON.stringify(message) + '\n');
  }

  /** Sends a bridge message {module, command, args}; resolves with {ok, value} or {ok, error}. */
  post(message) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.write({ id, ...message });
    }).then(({ ok, value, error }) => ({ ok, value, error }));
  }

  /** A program command: its answer, or a rejection with its French message. */
  async invoke(command, args = {}) {
    const reply = await this.post({ module: 'app', command, args });
    if (!reply.ok) throw new Error(reply.error);
    return reply.value;
  }

  /** Has the host send an event to the page, as the window's shell would. */
  emit(event, payload) {
    this.write({ emit: event, payload });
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
  }
}

module.exports = { Host, makeHome };
