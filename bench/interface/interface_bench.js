#!/usr/bin/env node
// The page at the sizes users have: a workbook of 20,000 rows and a CSV file of 20,000 lines,
// 40,000 detections each, opened in the page against the real host. It prints how long the
// page works from the first screen's part to that screen drawn, from the whole answer to the
// tab shown, and for each change (a click on a highlight, "rien", "Suivantes ›", the row
// filter, a group's tick box, unfolding a group of 20,000 addresses) from the click to the
// next frame drawn, the host's own time for a page of rows left out. The CSV file of people
// is measured again in a page where the workbook was opened, its list gone through to its
// last address, and closed.
// Run from the repository after `scripts/build test` and `cd ui-tests && npm ci`:
//   node bench/interface/interface_bench.js
'use strict';

const { writeFixture } = require('../../ui-tests/lib/fixtures');
const { longWorkbook, longCsv, peopleCsv } = require('../../ui-tests/lib/big-fixtures');
const { openInPage, openFile, runBench } = require('../page_session');

const ROWS = 20000;
const FIRST_GOAL = 300;
const SHOW_GOAL = 1500;
const CHANGE_GOAL = 100;

// Times, in the page, each host call and the moment the last answer of a command came, a long
// answer's rest as its answer, and when its first screen came and was first drawn.
const TIMING = () => {
  const post = window.zephaneHostPost;
  const rest = window.zephaneHostRest;
  const restOf = new Map();
  window.__hostTime = new Map();
  window.__answeredAt = new Map();
  const answered = (command, start) => {
    const end = performance.now();
    window.__hostTime.set(command, (window.__hostTime.get(command) ?? 0) + end - start);
    window.__answeredAt.set(command, end);
  };
  window.zephaneHostPost = async (message) => {
    const start = performance.now();
    const reply = await post(message);
    if (reply.rest === undefined) {
      answered(message.command, start);
      return reply;
    }
    restOf.set(reply.rest, message.command);
    window.__firstAt = performance.now();
    const drawn = () => {
      const shown = document.querySelector('.grid .hl, .page .zone, .textdoc .hl');
      if (shown && document.getElementById('busy').classList.contains('unseen')) {
        window.__firstDrawn = performance.now();
      } else requestAnimationFrame(drawn);
    };
    requestAnimationFrame(drawn);
    return reply;
  };
  window.zephaneHostRest = async (token) => {
    const start = performance.now();
    const reply = await rest(token);
    answered(restOf.get(token), start);
    return reply;
  };
  // After the frame that follows the change is drawn.
  window.__drawn = () =>
    new Promise((resolve) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now());
        channel.port2.postMessage(null);
      }),
    );
};

/**
 * Clicks what `selector` names in the page and gives the page's time until drawn, or until
 * the element `until[0]` names shows the text `until[1]`.
 */
async function change(page, selector, waitFor = null) {
  return page.evaluate(
    async ([target, until]) => {
      window.__hostTime.clear();
      const start = performance.now();
      document.querySelector(target).click();
      let end = await window.__drawn();
      if (until) {
        const [where, text] = until;
        const reached = () =>
          (document.querySelector(where)?.textContent ?? '').replace(/\s/g, ' ').includes(text);
        while (!reached()) await new Promise((resolve) => setTimeout(resolve, 5));
        end = await window.__drawn();
      }
      return end - start - (window.__hostTime.get('cellules_onglet') ?? 0);
    },
    [selector, waitFor],
  );
}

const OPENED = () =>
  state.doc && document.querySelector('.grid') && document.getElementById('busy').hidden;

/** Opens `file` and makes each change, in a page where `before(session)` was done first. */
async function measure(file, label, before = async () => {}) {
  const { session, page, end } = await openInPage(file, OPENED);
  // As in the window, a long opening sends its first screen ahead of its answer.
  session.host.takeFirstScreens();
  await page.evaluate(TIMING);
  await before(session);
  await openFile(session, file, OPENED);
  const [first, shown] = await page.evaluate(async () => {
    const drawn = await window.__drawn();
    const answered = window.__answeredAt.get('ouvrir_document');
    return [window.__firstDrawn - window.__firstAt, drawn - answered];
  });
  await session.settle();
  const detections = await page.evaluate(() => state.analysis.detections.length);
  const rows = [
    [`${label}: first screen drawn after it came`, first, FIRST_GOAL],
    [`${label}: tab shown after the whole answer`, shown, SHOW_GOAL],
  ];
  const steps = [
    ['click on a highlight', '.grid .hl'],
    ['click on a highlight again', '.grid .hl'],
    ['"rien"', '#allOff'],
    ['"tout"', '#allOn'],
    [
      '"Suivantes ›"',
      '.pager button:last-child',
      ['.pager-text', 'Lignes 1 001'],
    ],
    ['row filter on', '#rowFilter'],
    ['row filter off', '#rowFilter'],
    ['a group\'s tick box', '#groups .group-head input'],
    ['the addresses\' group unfolded', '#groups .group[data-group="email"] .group-name'],
    ['click on a highlight, the group unfolded', '.grid .hl'],
  ];
  for (const [name, selector, until] of steps) {
    rows.push([`${label}: ${name}`, await change(page, selector, until ?? null), CHANGE_GOAL]);
  }
  await end();
  return { rows, detections };
}

/**
 * Opens `workbook`, goes through its list of addresses to the last one, as a click on that
 * address needs, and closes it.
 */
const openedAndClosed = (workbook) => async (session) => {
  const { page } = session;
  await openFile(session, workbook, OPENED);
  await session.settle();
  await page.click('#groups .group[data-group="email"] .group-name');
  await session.scrollGroupToEnd('email');
  await page.click('#tabStrip .tab .close');
  await page.waitForFunction(() => state.tabs.length === 0);
  await session.settle();
};

runBench(async (folder) => {
  const workbook = writeFixture(folder, 'clients.xlsx', longWorkbook(ROWS));
  const csv = writeFixture(folder, 'clients.csv', longCsv(ROWS));
  const people = writeFixture(folder, 'personnes.csv', peopleCsv(ROWS));
  const results = [
    await measure(workbook, 'workbook'),
    await measure(csv, 'CSV'),
    await measure(people, 'CSV of people'),
    await measure(people, 'CSV of people after the workbook closed', openedAndClosed(workbook)),
  ];
  console.log(`${'measure'.padEnd(78)} ${'page (ms)'.padStart(10)}  goal (ms)`);
  let met = true;
  for (const { rows, detections } of results) {
    console.log(`(${detections} detections)`);
    for (const [name, ms, goal] of rows) {
      met &&= ms <= goal;
      console.log(
        `${name.padEnd(78)} ${ms.toFixed(0).padStart(10)}  ≤ ${goal}${ms <= goal ? '' : '  MISSED'}`,
      );
    }
  }
  console.log(met ? 'every goal met' : 'some goals missed');
});
