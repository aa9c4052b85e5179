// The pure helpers of the views, the review panel and marking by hand, run in the page: each a
// table of cases.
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

/** A detection with the members the helpers read. */
const det = (fields = {}) => ({
  id: 'd1',
  page: 0,
  block: null,
  cell: null,
  char_start: 0,
  char_end: 5,
  text: 'Claire',
  category: 'personne',
  category_label: 'Nom de personne',
  reason: 'Nom précédé d’une civilité',
  key: 'PERSONNE:claire',
  enabled: true,
  general: null,
  ...fields,
});

test('zoom arithmetic: fit factor, steps and image widths', async () => {
  const results = await session.page.evaluate(() => ({
    fit: [1000, 1400, 306, 200].map((w) => Math.round(zoomFactor('fit', w) * 1000) / 1000),
    held: zoomFactor(2, 1000),
    steps: [
      [zoomFactor('fit', 1000), 1],
      [zoomFactor('fit', 1000), -1],
      [3, 1],
      [0.3, -1],
      [0.995, 1],
      [0.5, -1],
      [1, 1],
    ].map(([factor, step]) => stepZoom(factor, step)),
    widths: [
      [860, 1],
      [860, 2],
      [2580, 1],
      [0, undefined],
      [400, 1],
      [401, 1],
      [190, 1],
    ].map(([w, ratio]) => renderWidth(w, ratio)),
  }));
  assert.deepEqual(results.fit, [1.107, 1.5, 0.3, 0.3]);
  assert.equal(results.held, 2);
  assert.deepEqual(results.steps, [1.25, 1, 3, 0.3, 1.25, 0.5, 1.25]);
  assert.deepEqual(results.widths, [1200, 2000, 2400, 1200, 400, 800, 400]);
});

test('column names are bijective base 26', async () => {
  const names = await session.page.evaluate(() =>
    [1, 2, 26, 27, 52, 53, 702, 703, 16384].map(colName),
  );
  assert.deepEqual(names, ['A', 'B', 'Z', 'AA', 'AZ', 'BA', 'ZZ', 'AAA', 'XFD']);
});

test('the doubt rule', async () => {
  const cases = [
    [{ reason: 'IBAN valide (clé de contrôle à vérifier)' }, 'clé de contrôle fausse'],
    [{ reason: "Prénom suivi d'un nom en majuscules" }, 'deviné sans civilité ni libellé'],
    [{ reason: 'Format de code de référence' }, 'deviné sans civilité ni libellé'],
    [{ reason: 'Numéro annoncé par « n° »', text: '1847' }, 'numéro court'],
    [{ reason: 'NUMÉRO ANNONCÉ PAR « N° »', text: '18 47' }, 'numéro court'],
    [{ reason: 'Numéro annoncé par « n° »', text: '18470' }, ''],
    [{ reason: 'Ajouté par vous (à vérifier)' }, ''],
    [{ reason: 'à vérifier', category: 'manuel' }, ''],
    [{ reason: "Prénom suivi d'un nom en majuscules", category: 'zone' }, ''],
    [{ reason: 'Nom précédé d’une civilité' }, ''],
  ];
  const results = await session.page.evaluate(
    (list) => list.map((d) => doubtWhy(d)),
    cases.map(([fields]) => det(fields)),
  );
  assert.deepEqual(
    results,
    cases.map(([, why]) => why),
  );

  // A doubtful occurrence of an entity found for sure elsewhere is not doubtful.
  const sure = det({ id: 'a', text: 'Madame Claire Élodie BERTRAND', key: 'PERSONNE:cb' });
  const guessed = det({
    id: 'b',
    text: 'Claire BERTRAND',
    key: 'PERSONNE:cb',
    reason: "Prénom suivi d'un nom en majuscules",
  });
  const doubts = await session.page.evaluate(
    ([a, b]) => [isDoubt(b, { detections: [a, b] }), isDoubt(b, { detections: [b] })],
    [sure, guessed],
  );
  assert.deepEqual(doubts, [false, true]);
});

test('pseudonym labels follow the ticks, numbered per prefix', async () => {
  const detections = [
    det({ id: '1', key: 'PERSONNE:a' }),
    det({ id: '2', key: 'PERSONNE:b', enabled: false }),
    det({ id: '3', key: 'PERSONNE:c' }),
    det({ id: '4', key: 'PERSONNE:a' }),
    det({ id: '5', key: 'PERSONNE:d' }),
    det({ id: '6', key: 'RG:2603184', category: 'identifiant' }),
    det({ id: '7', key: 'monsieur:x', category: 'email' }),
    det({ id: '8', key: 'x', category: 'nationalite' }),
    det({ id: '9', key: 'DATE:1985', category: 'date', general: '1985' }),
    det({ id: '10', key: 'DATE:0206', category: 'date' }),
  ];
  const results = await session.page.evaluate((list) => {
    const labels = (ticked) => Object.fromEntries(computePseudonyms({ detections: list }, ticked));
    return [labels((d) => d.enabled), labels((d) => d.enabled && d.key !== 'PERSONNE:a')];
  }, detections);
  assert.deepEqual(results[0], {
    'PERSONNE:a': '[PERSONNE_1]',
    'PERSONNE:c': '[PERSONNE_2]',
    'PERSONNE:d': '[PERSONNE_3]',
    'RG:2603184': '[RG_1]',
    'monsieur:x': '[EMAIL_1]',
    x: '[DONNEE_1]',
    'DATE:0206': '[DATE_1]',
  });
  // Unticking the first entity renumbers the others from 1.
  assert.equal(results[1]['PERSONNE:a'], undefined);
  assert.equal(results[1]['PERSONNE:c'], '[PERSONNE_1]');
  assert.equal(results[1]['PERSONNE:d'], '[PERSONNE_2]');
});

test('places of detections in Office documents', async () => {
  const blocks = [
    { index: 0, label: '', text: 'x' },
    { index: 1, label: 'Diapositive 3', text: 'x' },
    { index: 2, label: 'Notes de la diapositive 3', text: 'x' },
    { index: 3, label: 'Feuille Paie', text: 'x' },
    { index: 4, label: 'En-tête', text: 'x' },
  ];
  const labels = await session.page.evaluate(
    ([list, found]) => {
      state.analysis = { format: 'docx', blocks: list, sheets: [], detections: [] };
      const out = found.map((d) => blockLabel(d));
      state.analysis = null;
      return out;
    },
    [blocks, [0, 1, 2, 3, 4].map((block) => det({ block }))],
  );
  assert.deepEqual(labels, ['', 'diapo 3', 'notes 3', 'feuille paie', 'en-tête']);

  const sheetLabels = await session.page.evaluate(
    ([make]) => {
      state.analysis = {
        format: 'xlsx',
        blocks: [
          { index: 0, label: 'Noms des onglets', text: 'Paie' },
          { index: 1, label: 'Cellules', text: 'Claire' },
        ],
        sheets: [{ name: 'Paie', cells: [{ row: 4, col: 2, text: 'Claire', block: 1 }] }],
        detections: [],
      };
      const out = make.map((d) => blockLabel(d));
      state.analysis.format = 'csv';
      out.push(blockLabel(make[2]));
      state.analysis = null;
      return out;
    },
    [[det({ cell: '0!B7' }), det({ block: 0 }), det({ block: 1 })]],
  );
  assert.deepEqual(sheetLabels, ['cellule B7 (Paie)', "nom d'onglet", 'cellule B4 (Paie)', 'cellule B4']);
});

test('what a restore says of a label of several spellings, and what the tables mark', async () => {
  const place = (fields) => ({ page: null, line: null, sheet: null, cell: null, part: null, ...fields });
  const results = await session.page.evaluate((places) => {
    const merged = (placesOf) => ({
      label: '[PERSONNE_1]',
      value: 'Claire Fontaine',
      values: ['Claire Fontaine', 'Fontaine', 'C. Fontaine'],
      places: placesOf,
    });
    return {
      places: places.map(restorePlaceText),
      many: mergedNote({ merged: [merged(Array(13).fill(places[0]))] }).textContent,
      none: mergedNote({ merged: [] }),
      several: [['a', 'a'], ['Claire  Fontaine', 'Claire Fontaine'], ['a', 'b']].map(severalSpellings),
      longest: [longestSpelling(['abc', 'xyz']), longestSpelling(['éèàù', 'abc'])],
    };
  }, [
    place({ page: 2 }),
    place({ line: 1200 }),
    place({ cell: 'C2', sheet: 'Clients' }),
    place({ cell: 'C2' }),
    place({ part: 'Noms des onglets' }),
    place({ part: 'Diapositive 3' }),
    place({ part: 'En-tête' }),
  ]);
  assert.deepEqual(results.places, [
    'p. 2',
    'ligne 1\u202f200',
    'cellule C2 (Clients)',
    'cellule C2',
    "nom d'onglet",
    'diapo 3',
    'en-tête',
  ]);
  assert.equal(
    results.many,
    '[PERSONNE_1] remplaçait « Claire Fontaine », « Fontaine » et « C. Fontaine » : « Claire Fontaine », la plus longue, a été remise partout. À relire : ' +
      Array(10).fill('p. 2').join(', ') +
      ' et 3 autre(s) endroit(s).',
  );
  assert.equal(results.none, null);
  assert.deepEqual(results.several, [false, false, true]);
  // As the restore counts: characters, the last of equally long ones.
  assert.deepEqual(results.longest, ['xyz', 'éèàù']);
});

test('page lists of an entity row', async () => {
  const texts = await session.page.evaluate(
    (lists) => lists.map((pages) => pagesText(pages.map((page) => ({ page })))),
    [[0, 1, 2, 6], [1, 4, 8], [3], [2, 2, 0]],
  );
  assert.deepEqual(texts, ['p. 1–7', 'p. 2, 5, 9', 'p. 4', 'p. 3, 1']);
});

test('highlights sit at code-point offsets; of overlapping ones the first wins', async () => {
  const render = await session.page.evaluate((list) => {
    const nodes = blockNodes('📅 Rendez-vous avec Martine Dubreuil.', list);
    return nodes.map((node) => (typeof node === 'string' ? node : `[${node.textContent}]`));
  }, [
    det({ id: 'a', char_start: 19, char_end: 35, text: 'Martine Dubreuil' }),
    det({ id: 'b', char_start: 27, char_end: 35, text: 'Dubreuil' }),
    det({ id: 'c', char_start: 2, char_end: 12, text: 'Rendez-vou' }),
    det({ id: 'd', char_start: 2, char_end: 6, text: 'Rend' }),
  ]);
  assert.deepEqual(render, ['📅 ', '[Rendez-vou]', 's avec ', '[Martine Dubreuil]', '.']);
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
