// Waiting for the state a journey checks. A wait looks again and again until the state holds;
// it fails at once on what shows the state will not come (an error dialog, a page error, a
// dialog asked where another was queued), and at its deadline with what it saw last. The
// machine may be busy: a deadline says when nothing happens any more, never how fast.
'use strict';

const assert = require('node:assert/strict');
const { isDeepStrictEqual, inspect } = require('node:util');

/**
 * How long a step may take before a journey fails on it. Steps of a second take a minute
 * when every core runs eight processes: five minutes without the state mean that the machine
 * has stopped, not slowed.
 */
const STEP_DEADLINE = 300000;

/**
 * How long a step may take whose work takes the sanitized host a minute on a quiet machine
 * (a sheet of 20,000 rows, the table's key derivation made slow on purpose), several on a
 * busy one.
 */
const LONG_STEP_DEADLINE = 900000;

const LOOK_AGAIN_MS = 25;

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const shown = (value) => inspect(value, { depth: 6, breakLength: Infinity });

/**
 * Waits until `accept(seen)` holds for `seen = await look()`, and gives the value seen.
 * `trouble()` names what went wrong, when it did, to fail at once; `what` names the state
 * for the failure's message.
 */
async function until(
  what,
  look,
  accept,
  { trouble = async () => null, timeout = STEP_DEADLINE } = {},
) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const seen = await look();
    if (accept(seen)) return seen;
    const wrong = await trouble();
    if (wrong) assert.fail(`${what}: ${wrong} (it showed ${shown(seen)})`);
    if (Date.now() > deadline) {
      assert.fail(`${what}: nothing after ${timeout / 1000} s; it showed ${shown(seen)}`);
    }
    await pause(LOOK_AGAIN_MS);
  }
}

/**
 * Whether `seen` is what a journey expects: equal, matched by a regular expression, or
 * accepted by a function.
 */
function matches(seen, expected) {
  if (expected instanceof RegExp) return typeof seen === 'string' && expected.test(seen);
  if (typeof expected === 'function') return expected(seen);
  return isDeepStrictEqual(seen, expected);
}

/** The page's error dialog as "title : text", or null when none is shown. */
function errorShown(page) {
  return page.evaluate(() => {
    const modal = document.getElementById('modal');
    const error = modal && !modal.hidden && modal.querySelector('.error-text');
    if (!error) return null;
    return `the page shows « ${modal.querySelector('h2')?.textContent} : ${error.textContent} »`;
  });
}

module.exports = { STEP_DEADLINE, LONG_STEP_DEADLINE, until, matches, errorShown, pause };
