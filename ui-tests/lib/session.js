// One test's world: the real host with a fresh home, and the page loaded in a fresh browser
// context under the program's content security policy, its bridge forwarding to the host.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { Host, makeHome } = require('./host');
const { STEP_DEADLINE, until, matches, errorShown } = require('./waits');

const ROOT = path.resolve(__dirname, '../..');
const UI = path.join(ROOT, 'ui');
const ORIGIN = 'http://zephane.test';
const SHOTS = process.env.ZEPHANE_SCREENSHOTS ?? path.join(ROOT, 'build/test/ui-screenshots');

// The program's policy, as the window serves the page with it.
const CSP = [
  "default-src 'self'",
  "img-src 'self' data:",
  "style-src 'self' 'unsafe-inline'",
  "script-src 'self'",
  "connect-src 'none'",
  "font-src 'self'",
  "object-src 'none'",
  "frame-src 'none'",
  "form-action 'none'",
  "base-uri 'none'",
].join('; ');

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

// The test's side of the bridge: each message goes to the binding, which forwards it. A long
// answer with a first screen comes as the window's does: the first screen, handed to the
// caller's `early`, then, once the page has drawn it, the rest, asked of a second binding.
const TRANSPORT = `globalThis.zephaneTransport = {
  post: async (message, early) => {
    const reply = await window.zephaneHostPost(message);
    if (reply.rest === undefined) return reply;
    try {
      await early?.(reply.first);
    } catch (error) {
      console.error(error);
    }
    return window.zephaneHostRest(reply.rest);
  },
};`;
const BRIDGE = fs.readFileSync(path.join(UI, 'bridge.js'), 'utf8');
// Violations of the policy are recorded too, so that a test fails on any of them; and every
// toast the page shows, so that a test can wait for the one its step brings.
const WATCH = `document.addEventListener('securitypolicyviolation', (event) =>
  window.zephaneViolation(event.violatedDirective + ' ' + event.blockedURI));
window.zephaneToasts = [];
document.addEventListener('DOMContentLoaded', () => {
  const toast = document.getElementById('toast');
  new MutationObserver(() => window.zephaneToasts.push(toast.textContent)).observe(toast, {
    childList: true,
  });
});`;

// The tours count as seen unless a test gives these keys null, so that no tour covers a
// journey that is not about it.
const SEEN_TOURS = { 'zp.visite.accueil': '1', 'zp.visite.document': '1' };

// The version of the terms of use the page carries.
const TERMS_VERSION = '2026-12-14';

/** Digit grouping and other French spaces (U+202F, U+00A0) made plain. */
const plain = (text) => text.replace(/[\u202f\u00a0]/g, ' ');

let browser = null;

/** The one browser of a test file: Debian's chromium, found on PATH. */
async function launchBrowser() {
  if (!browser) {
    const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], {
      encoding: 'utf8',
    }).trim();
    browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });
  }
  return browser;
}

async function closeBrowser() {
  await browser?.close();
  browser = null;
}

/** Serves the files of ui/ with the policy; any other address fails, as there is no network. */
async function serve(route) {
  const url = new URL(route.request().url());
  const file = path.join(UI, path.normalize(decodeURIComponent(url.pathname)));
  if (url.origin !== ORIGIN || !file.startsWith(UI + path.sep) || !fs.existsSync(file)) {
    await route.abort('addressunreachable');
    return;
  }
  await route.fulfill({
    status: 200,
    headers: {
      'content-type': MIME[path.extname(file)] ?? 'application/octet-stream',
      'content-security-policy': CSP,
    },
    body: fs.readFileSync(file),
  });
}

class Session {
  constructor(home, ownsHome) {
    this.home = home;
    this.ownsHome = ownsHome;
    this.problems = [];
    this.dialogScript = [];
    this.asked = [];
    this.holds = new Map();
    this.calls = [];
    this.answers = [];
    this.waitingEvents = new Map();
    this.inflight = new Set();
    this.rests = new Map();
    this.restsMade = 0;
    this.restHolds = new Map();
  }

  /**
   * Queues the answer to the next dialog the page opens: `command` is "open", "save" or
   * "message"; `answer` is what the user chose (paths, null, "Yes"…).
   */
  answerDialog(command, answer) {
    this.dialogScript.push({ command, answer });
  }

  /** Holds the next call of a command until `release()`; `reached` resolves when it is made. */
  hold(command) {
    let release;
    let reached;
    const held = {
      gate: new Promise((resolve) => {
        release = resolve;
      }),
      reached: new Promise((resolve) => {
        reached = resolve;
      }),
    };
    held.release = release;
    held.arrive = reached;
    this.holds.set(command, held);
    return held;
  }

  /**
   * Has long openings send their first screen ahead as to the window, and holds the rest of
   * the next long answer of a command, its first screen handed over, until `release()`;
   * `reached` resolves when the page asks for the rest.
   */
  holdRest(command) {
    this.host.takeFirstScreens();
    const held = this.hold(command);
    this.holds.delete(command);
    this.restHolds.set(command, held);
    return held;
  }

  answerFromScript(command, args) {
    this.asked.push({ command, args });
    const next = this.dialogScript.shift();
    if (!next) {
      this.problems.push(`dialog "${command}" asked with nothing queued: ${JSON.stringify(args)}`);
      return null;
    }
    if (next.command !== command)
      this.problems.push(`dialog "${command}" asked where "${next.command}" was queued`);
    return next.answer;
  }

  forward(message) {
    const reply = this.answer(message);
    this.inflight.add(reply);
    const done = () => this.inflight.delete(reply);
    reply.then(done, done);
    return reply;
  }

  /**
   * Resolves once no call of the page is waiting for the host any more, and the page has
   * drawn what their answers brought without making another.
   */
  async settle() {
    do {
      while (this.inflight.size > 0) await Promise.allSettled([...this.inflight]);
      await this.page.evaluate(
        () => new Promise((resolve) => requestAnimationFrame(() => resolve())),
      );
    } while (this.inflight.size > 0);
  }

  async answer(message) {
    if (message.module === 'app') this.calls.push({ command: message.command, args: message.args });
    const held = message.module === 'app' ? this.holds.get(message.command) : undefined;
    if (held) {
      this.holds.delete(message.command);
      held.arrive();
      await held.gate;
    }
    const { first, ...reply } = await this.host.post(message);
    if (message.module === 'app') this.answers.push({ command: message.command, reply });
    if (first === undefined) return reply;
    const rest = ++this.restsMade;
    this.rests.set(rest, { command: message.command, reply });
    return { ok: true, first, rest };
  }

  /** The rest of a long answer whose first screen the page has. */
  async restOf(rest) {
    const { command, reply } = this.rests.get(rest);
    this.rests.delete(rest);
    const held = this.restHolds.get(command);
    if (held) {
      this.restHolds.delete(command);
      held.arrive();
      await held.gate;
    }
    return reply;
  }

  async start({ storage = {}, termsAccepted = true, env = {} } = {}) {
    this.host = new Host(this.home, {
      env,
      onEvent: (event, payload) => this.deliver(event, payload),
      onDialog: (command, args) => this.answerFromScript(command, args),
    });
    await this.host.ready;
    if (termsAccepted) await this.host.invoke('accepter_cgu', { version: TERMS_VERSION });
    const context = await (
      await launchBrowser()
    ).newContext({ viewport: { width: 1320, height: 860 }, locale: 'fr-FR' });
    this.context = context;
    // A step that cannot happen fails the test instead of waiting for ever.
    context.setDefaultTimeout(STEP_DEADLINE);
    await context.route('**/*', serve);
    await context.exposeBinding('zephaneHostPost', (_source, message) => this.forward(message));
    await context.exposeBinding('zephaneHostRest', (_source, rest) => this.restOf(rest));
    await context.exposeBinding('zephaneViolation', (_source, text) =>
      this.problems.push(`policy violation: ${text}`),
    );
    await context.addInitScript({
      content:
        `${TRANSPORT}\n${BRIDGE}\n${WATCH}\n` +
        `for (const [k, v] of Object.entries(${JSON.stringify({ ...SEEN_TOURS, ...storage })})) ` +
        `if (v === null) localStorage.removeItem(k); else localStorage.setItem(k, v);`,
    });
    this.page = await context.newPage();
    this.page.on('pageerror', (error) => this.problems.push(`page error: ${error.message}`));
    this.page.on('console', (message) => {
      if (message.type() === 'error' && /Content Security Policy/i.test(message.text())) {
        this.problems.push(`console: ${message.text()}`);
      }
    });
    await this.page.goto(`${ORIGIN}/index.html`);
    if (termsAccepted) await this.page.evaluate(() => startupGate);
    return this.page;
  }

  /**
   * Opens a file through the open dialog, as a user does, and waits until it is shown (a
   * long document may be given longer than the default `timeout`).
   */
  async open(file, { timeout } = {}) {
    this.answerDialog('open', [file]);
    const home = await this.page.locator('#btnOpen2').isVisible();
    await this.page.click(home ? '#btnOpen2' : '#tabAdd');
    const name = path.basename(file);
    await this.until(
      `${name} shown`,
      async () => ({
        ...(await this.page.evaluate(() => ({
          shown: state.doc?.name ?? null,
          busy: !document.getElementById('busy').hidden,
        }))),
        dialogs: this.asked.length,
        openings: this.callsOf('ouvrir_document').length,
      }),
      (seen) => seen.shown === name && !seen.busy,
      { timeout },
    );
    await this.settle();
  }

  /** Resolves once the busy indicator is gone and the page's calls are answered. */
  async idle() {
    await this.page.waitForSelector('#busy', { state: 'hidden' });
    await this.settle();
  }

  /** The text of the first element matching `selector`, French spaces made plain. */
  async text(selector) {
    return plain(await this.page.locator(selector).first().textContent());
  }

  /** What already went wrong: a problem of the page or of its dialogs, or its error dialog. */
  async trouble() {
    if (this.problems.length > 0) return this.problems.join('; ');
    return errorShown(this.page);
  }

  /**
   * Waits until `look()` gives `expected` (a value, a regular expression for a text, or a
   * function that accepts it), failing at once on trouble and at the deadline with what it
   * saw; gives what it saw.
   */
  until(what, look, expected, options = {}) {
    return until(what, look, (seen) => matches(seen, expected), {
      trouble: () => this.trouble(),
      ...options,
    });
  }

  /** Waits until the first element of `selector` shows `expected`, French spaces made plain. */
  shows(selector, expected, options) {
    return this.until(
      `${selector} showing ${JSON.stringify(String(expected))}`,
      async () => {
        const [text] = await this.page.locator(selector).allTextContents();
        return text === undefined ? null : plain(text);
      },
      expected,
      options,
    );
  }

  /** Waits until the elements of `selector` show the texts `expected`, in this order. */
  showsAll(selector, expected, options) {
    return this.until(
      `${selector} showing ${JSON.stringify(expected)}`,
      async () => (await this.page.locator(selector).allTextContents()).map(plain),
      expected,
      options,
    );
  }

  /** Runs `action` and gives the text of the first toast shown after it. */
  async toastOf(action, options = {}) {
    const before = await this.page.evaluate(() => window.zephaneToasts.length);
    await action();
    const text = await until(
      'a toast',
      () => this.page.evaluate((n) => window.zephaneToasts[n] ?? null, before),
      (seen) => seen !== null,
      { trouble: () => this.trouble(), ...options },
    );
    return plain(text);
  }

  /** Runs `action` and gives the arguments of the native `command` dialog it asks for. */
  async dialogOf(command, action, options = {}) {
    const before = this.asked.length;
    await action();
    const asked = await until(
      `the ${command} dialog`,
      async () => this.asked[before] ?? null,
      (seen) => seen !== null,
      { trouble: () => this.trouble(), ...options },
    );
    assert.equal(asked.command, command, `a ${asked.command} dialog was asked, not ${command}`);
    return asked.args;
  }

  /**
   * Runs `action` and waits until the host has answered the `command` call it makes and the
   * page has taken the answer in; gives the reply, {ok, value} or {ok, error}.
   */
  async answerOf(command, action, options = {}) {
    const answered = () => this.answers.filter((answer) => answer.command === command);
    const before = { asked: this.callsOf(command).length, answered: answered().length };
    await action();
    const { reply } = await until(
      `the answer to ${command}`,
      async () => ({
        asked: this.callsOf(command).length - before.asked,
        reply: answered()[before.answered]?.reply ?? null,
      }),
      (seen) => seen.reply !== null,
      { trouble: async () => this.problems.join('; ') || null, ...options },
    );
    await this.settle();
    return reply;
  }

  /** Scrolls the viewer down until the sheet grid has drawn every row of its page. */
  async scrollGridToEnd() {
    await this.page.waitForFunction(
      () => {
        const viewer = document.getElementById('viewer');
        viewer.scrollTop = viewer.scrollHeight;
        return document.querySelector('.grid tr.more') === null;
      },
      null,
      { polling: 50 },
    );
  }

  /** Scrolls the side panel down until the unfolded group `name` lists all its entities. */
  async scrollGroupToEnd(name) {
    await this.page.waitForFunction(
      (group) => {
        const panel = document.getElementById('sidebar');
        panel.scrollTop = panel.scrollHeight;
        return document.querySelector(`#groups .group[data-group="${group}"] .more`) === null;
      },
      name,
      { polling: 50 },
    );
  }

  /** The calls of a command the page made so far. */
  callsOf(command) {
    return this.calls.filter((call) => call.command === command);
  }

  async deliver(event, payload) {
    try {
      await this.page?.evaluate(
        ([name, data]) => window.__zephaneEvent(name, data),
        [event, payload],
      );
    } catch (error) {
      this.problems.push(`event ${event} not delivered: ${error.message}`);
    }
    const waiting = this.waitingEvents.get(event) ?? [];
    this.waitingEvents.delete(event);
    for (const resolve of waiting) resolve();
  }

  /** Has the host send an event, as the window's shell would; resolves once the page had it. */
  emit(event, payload) {
    const delivered = new Promise((resolve) => {
      this.waitingEvents.set(event, [...(this.waitingEvents.get(event) ?? []), resolve]);
    });
    this.host.emit(event, payload);
    return delivered;
  }

  /** Drops files on the window: the shell's drag events, entering then dropping. */
  async drop(paths) {
    await this.emit('drag-enter', { paths });
    await this.emit('drag-drop', { paths });
  }

  /** Saves a screenshot of the page under build/test/ui-screenshots. */
  async screenshot(name) {
    fs.mkdirSync(SHOTS, { recursive: true });
    await this.page.screenshot({ path: path.join(SHOTS, `${name}.png`) });
  }

  /** Ends the session; fails when the page broke the policy, threw, or left a dialog unanswered. */
  async close() {
    if (this.closed) return;
    this.closed = true;
    await this.context?.close();
    await this.host?.close();
    if (this.ownsHome) fs.rmSync(this.home, { recursive: true, force: true });
    assert.deepEqual(this.problems, [], 'the page ran without errors');
    assert.deepEqual(this.dialogScript, [], 'every queued dialog was asked');
  }
}

/**
 * Starts a session for the test `t`, closed when the test ends (or earlier by `close`),
 * with a fresh home removed at its end, or in the given one (made by makeHome, kept for a
 * second start of the same user).
 */
async function startSession(t, options = {}) {
  const session = new Session(options.home ?? makeHome(), !options.home);
  t.after(() => session.close());
  await session.start(options);
  return session;
}

/** A home kept across the sessions of one test, removed when the test ends. */
function sharedHome(t) {
  const home = makeHome();
  t.after(() => fs.rmSync(home, { recursive: true, force: true }));
  return home;
}

module.exports = {
  startSession,
  closeBrowser,
  sharedHome,
  plain,
  TERMS_VERSION,
};
