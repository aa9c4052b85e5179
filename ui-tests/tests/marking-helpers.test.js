// The pure helpers of marking by hand, run in the page: the word tests that guide a drag on a
// page, and the names shown by the menus. Each a table of cases.
'use strict';

const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');

let session;

before(async () => {
  session = await startSession({ after: () => {} });
});
after(async () => {
  await session.close();
  await closeBrowser();
});

// Two words on a line and one below the first, in points: [x, y, w, h].
const WORDS = [
  [10, 10, 20, 10],
  [40, 10, 20, 10],
  [10, 30, 20, 10],
];

test('the word under a point counts 1.5 points around each box', async () => {
  const found = await session.page.evaluate(
    (words) =>
      [
        [9, 9],
        [31.5, 20],
        [8, 15],
        [35, 15],
        [45, 41.5],
        [45, 25],
      ].map(([x, y]) => wordAt(words, x, y)),
    WORDS,
  );
  assert.deepEqual(found, [0, 0, -1, -1, -1, -1]);
  assert.equal(await session.page.evaluate(() => wordAt([], 0, 0)), -1);
});

test('the nearest word weighs a line apart eight times a word apart', async () => {
  const found = await session.page.evaluate(
    (words) =>
      [
        [35, 15],
        [100, 15],
        [15, 27],
        // Nearer to the end of the first line in a straight line, but on the second line.
        [200, 35],
      ].map(([x, y]) => nearestWord(words, x, y)),
    WORDS,
  );
  assert.deepEqual(found, [0, 1, 2, 2]);
});

test('the words dragged over are shown as one box per line', async () => {
  const cases = [
    {
      words: [
        [10, 10, 20, 10],
        [40, 11, 20, 12],
        [10, 30, 20, 10],
      ],
      a: 0,
      b: 2,
      boxes: [
        { x: 10, y: 10, w: 50, h: 12 },
        { x: 10, y: 30, w: 20, h: 10 },
      ],
    },
    { words: WORDS, a: 1, b: 1, boxes: [{ x: 40, y: 10, w: 20, h: 10 }] },
    {
      // A word one point left of the box joins it; two points left it starts a new one.
      words: [
        [10, 10, 20, 10],
        [9, 10, 5, 10],
        [7, 10, 5, 10],
      ],
      a: 0,
      b: 2,
      boxes: [
        { x: 10, y: 10, w: 20, h: 10 },
        { x: 7, y: 10, w: 5, h: 10 },
      ],
    },
    {
      // Middles 6 points apart with heights of 12: half the larger height is not more.
      words: [
        [10, 10, 20, 12],
        [40, 16, 20, 12],
      ],
      a: 0,
      b: 1,
      boxes: [
        { x: 10, y: 10, w: 20, h: 12 },
        { x: 40, y: 16, w: 20, h: 12 },
      ],
    },
  ];
  const results = await session.page.evaluate(
    (list) => list.map(({ words, a, b }) => lineBoxes(words, a, b)),
    cases,
  );
  assert.deepEqual(results, cases.map((c) => c.boxes));
});

test('the names of a cell range and of the passages in the chooser', async () => {
  const results = await session.page.evaluate(() => ({
    ranges: [
      { sheet: 0, r1: 2, r2: 2, c1: 2, c2: 2 },
      { sheet: 0, r1: 2, r2: 4, c1: 2, c2: 4 },
      { sheet: 1, r1: 1, r2: 1000, c1: 27, c2: 27 },
    ].map(rangeName),
    labels: [
      [{ text: 'a'.repeat(40) }],
      [{ text: 'a'.repeat(41) }],
      [{ text: 'Jean\nDupont' }, { text: 'Marie' }],
    ].map(menuLabel),
  }));
  assert.deepEqual(results.ranges, ['B2', 'B2:D4', 'AA1:AA1000']);
  assert.deepEqual(results.labels, ['a'.repeat(40), 'a'.repeat(39) + '…', 'Jean Dupont … Marie']);
});
