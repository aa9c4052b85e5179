// What the benchmarks of the page share: the interface tests' page against the real host,
// outside the test runner, and a folder for the documents a benchmark makes.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startSession, closeBrowser } = require('../ui-tests/lib/session');

/** A session of the page with a file opened through the open dialog; `end()` closes it. */
async function openInPage(file, opened) {
  const cleanups = [];
  const session = await startSession({ after: (fn) => cleanups.push(fn) });
  const { page } = session;
  page.setDefaultTimeout(600000);
  const end = async () => {
    for (const fn of cleanups) await fn();
  };
  return { session, page, end, open: () => openFile(session, file, opened) };
}

/** Opens a file through the home screen's open dialog, and waits until `opened()` holds. */
async function openFile(session, file, opened) {
  session.answerDialog('open', [file]);
  await session.page.click('#btnOpen2');
  await session.page.waitForFunction(opened, null, { polling: 50 });
}

/** Runs `main(folder)` with a fresh folder, then closes the browser and removes the folder. */
function runBench(main) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-bench-'));
  main(folder)
    .finally(async () => {
      await closeBrowser();
      fs.rmSync(folder, { recursive: true, force: true });
    })
    .catch((error) => {
      console.error(error);
      process.exit(1);
    });
}

module.exports = { openInPage, openFile, runBench };
