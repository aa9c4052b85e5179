// The texts a French user reads and the small faults around them, at the two window sizes
// users have: the export's two counts, counts of thousands, the tour's words and places,
// names of tabs that differ by their end, the terms' refusal, the panel's scroll, Ctrl+A in
// a dialog, a CSV's panel, the places of cells.
'use strict';

const assert = require('node:assert/strict');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { workbook, testFolder, writeFixture } = require('../lib/fixtures');
const { peopleCsv } = require('../lib/big-fixtures');
const { workFolder, openFiles } = require('../lib/outputs');
const { SMALL, LARGE, resize, shootBoth } = require('../lib/sizes');

after(closeBrowser);

const NOT_SEEN = { 'zp.visite.accueil': null, 'zp.visite.document': null };
const NNBSP = '\u202f';

/** An element's box in the window. */
const boxOf = (page, selector) =>
  page.locator(selector).first().evaluate((element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });

const overlap = (a, b) =>
  Math.max(0, Math.min(a.right, b.right) - Math.max(a.left, b.left)) *
  Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top));

const inWindow = (box, size) =>
  box.left >= 0 && box.top >= 0 && box.right <= size.width && box.bottom <= size.height;

test('the export names the values it checked apart from the passages it hid', async (t) => {
  const docs = workFolder(t);
  // The name twice and its e-mail once: two values, three passages.
  const file = docs.pdf('lettre.pdf', [
    ['Madame Claire BERTRAND', 'Courriel : claire.bertrand@exemple.fr', 'Signé : Claire BERTRAND'],
  ]);
  const session = await startSession(t);
  const { page } = session;
  await session.open(file);
  session.answerDialog('save', docs.folder + '/lettre-masque.pdf');
  await page.click('#btnExport');
  await session.showsAll('#modalBody p', [
    "Vérifié Aucune des 2 informations différentes n'apparaît dans le nouveau fichier.",
    'lettre-masque.pdf — 3 passage(s) caché(s).',
    "Les informations cachées du fichier de départ (auteur, titre, logiciel…) n'ont pas été recopiées.",
  ]);
  // "Informations cachées" now names only what the file hides besides its text.
  const whole = await page.locator('#modalBody').textContent();
  assert.equal(whole.split('informations cachées').length, 2, whole);
  await shootBoth(session, 'texts-export-counts');
});

test('counts of thousands are written with narrow no-break spaces everywhere they show, and a CSV export tells it had no hidden data', async (t) => {
  const file = writeFixture(testFolder(t), 'clients.csv', peopleCsv(1200));
  const session = await startSession(t);
  const { page } = session;
  await session.open(file);
  const raw = (selector) => page.locator(selector).first().textContent();
  await session.until(
    'the counts of the summary',
    () => page.locator('#summary .stat b').allTextContents(),
    [`3${NNBSP}600`, `3${NNBSP}600`, '●'],
  );
  assert.equal(await raw('#tabStrip .tab .count'), `3${NNBSP}600`);
  assert.equal(await raw('.sheet-tab .count'), `3${NNBSP}600`);
  const emails = '#groups .group[data-group="email"]';
  assert.equal(await raw(`${emails} .group-count`), `1${NNBSP}200/1${NNBSP}200`);
  assert.equal(
    await page.getAttribute(`${emails} .group-count`, 'title'),
    `1${NNBSP}200 élément(s) différent(s), 1${NNBSP}200 occurrence(s) dans le document`,
  );

  session.answerDialog('save', file.replace(/\.csv$/, '-masque.csv'));
  await page.click('#btnExport');
  await session.until(
    'the line of the result',
    () => page.locator('#modalBody .result-line').allTextContents(),
    [`clients-masque.csv — 3${NNBSP}600 passage(s) caché(s).`],
  );
  assert.match(
    await raw('#modalBody p'),
    new RegExp(`^Vérifié Aucune des 2${NNBSP}456 informations différentes n'apparaît`),
  );
  // A CSV file has no author, comments or links to remove.
  await session.shows(
    '#modalBody p:last-child',
    "Un fichier texte ou CSV ne contient que son texte : il n'a pas d'informations cachées à effacer.",
  );
  await shootBoth(session, 'texts-thousands');
});

test('the welcome tour speaks plain French and its second card leaves the heading in view', async (t) => {
  const session = await startSession(t, { storage: NOT_SEEN });
  const { page } = session;
  await session.shows(
    '.tour-card li',
    "Tout reste sur cet ordinateur : rien n'est envoyé, et Zephane ne se connecte à rien de lui-même.",
  );
  await shootBoth(session, 'texts-tour-welcome');
  await page.click('.tour-foot >> text=Suivant');
  await session.shows('.tour-card h3', 'Un ou plusieurs documents');
  for (const size of [LARGE, SMALL]) {
    await resize(page, size);
    // The card is placed again once the window has its new size: inside it, over neither
    // the heading nor the button the step speaks of.
    await session.until(
      `the second card at ${size.width}`,
      async () => {
        const card = await boxOf(page, '.tour-card');
        return {
          inside: inWindow(card, size),
          heading: overlap(card, await boxOf(page, '#drop h1')),
          button: overlap(card, await boxOf(page, '#btnOpen2')),
        };
      },
      { inside: true, heading: 0, button: 0 },
    );
    await session.screenshot(`texts-tour-second-${size.width}`);
  }
});

test('the review panel starts at the top after the tour and in a new tab, and keeps each tab its place', async (t) => {
  const docs = workFolder(t);
  const first = docs.pdf('premier.pdf');
  const second = docs.pdf('second.pdf');
  const session = await startSession(t, { storage: { 'zp.visite.document': null } });
  const { page } = session;
  await resize(page, SMALL);
  const panelTop = () => page.evaluate(() => document.getElementById('sidebar').scrollTop);
  await session.open(first);
  await page.waitForSelector('.tour-card');
  // The term form's step scrolls the panel to show it.
  while ((await session.text('.tour-card h3')) !== 'Un nom oublié ?') {
    await page.keyboard.press('ArrowRight');
  }
  await page.waitForFunction(() => document.getElementById('sidebar').scrollTop > 0);
  await page.keyboard.press('Escape');
  await page.waitForSelector('.tour-card', { state: 'detached' });
  assert.equal(await panelTop(), 0, 'back at the top after the tour');
  await shootBoth(session, 'texts-panel-after-tour');
  await resize(page, SMALL);

  const left = await page.evaluate(() => {
    const panel = document.getElementById('sidebar');
    panel.scrollTop = panel.scrollHeight;
    return panel.scrollTop;
  });
  assert.ok(left > 0);
  await session.open(second);
  assert.equal(await panelTop(), 0, 'a new tab starts at the top');
  await page.click('#tabStrip .tab:nth-child(1) .name');
  await page.waitForFunction(() => state.doc.name === 'premier.pdf');
  await page.waitForFunction((top) => document.getElementById('sidebar').scrollTop === top, left);
  await page.click('#tabStrip .tab:nth-child(2) .name');
  await page.waitForFunction(() => state.doc.name === 'second.pdf');
  assert.equal(await panelTop(), 0, 'the other tab where it was left');
});

test('a document and its masked copy keep the ends of their names in view on their tabs', async (t) => {
  const docs = workFolder(t);
  const files = [docs.pdf('lettre-remboursement.pdf'), docs.pdf('lettre-remboursement-masque.pdf')];
  const session = await startSession(t);
  const { page } = session;
  await resize(page, SMALL);
  await openFiles(session, files);
  for (const size of [SMALL, LARGE]) {
    await resize(page, size);
    // What shows of the start, its last letter against the "…" that opens the end.
    const tabs = await page.$$eval('#tabStrip .tab .name', (names) =>
      names.map((name) => {
        const box = name.getBoundingClientRect();
        const start = name.querySelector('.start');
        const end = name.querySelector('.end');
        const endBox = end.getBoundingClientRect();
        const startBox = start.getBoundingClientRect();
        const letters = document.createRange();
        letters.setStart(start.firstChild, 0);
        let shown = 0;
        for (let count = 1; count <= start.firstChild.length; count += 1) {
          letters.setEnd(start.firstChild, count);
          if (letters.getBoundingClientRect().right <= startBox.right + 0.5) shown = count;
        }
        letters.setEnd(start.firstChild, shown);
        const dots = getComputedStyle(end, '::before').content;
        return {
          reads: start.textContent.slice(0, shown) + (dots === '"…"' ? '…' : '') + end.textContent,
          whole: name.textContent,
          gap: Math.round(endBox.left - letters.getBoundingClientRect().right),
          endShown: endBox.left >= box.left - 0.5 && endBox.right <= box.right + 0.5,
        };
      }),
    );
    assert.deepEqual(tabs, [
        {
          reads: 'lettre-rem…sement.pdf',
          whole: 'lettre-remboursement.pdf',
          gap: 0,
          endShown: true,
        },
        {
          reads: 'lettre-re…-masque.pdf',
          whole: 'lettre-remboursement-masque.pdf',
          gap: 0,
          endShown: true,
        },
    ]);
    await session.screenshot(`texts-tabs-${size.width}`);
  }
});

test('accepting the terms with the box unticked says what is missing, in view', async (t) => {
  const session = await startSession(t, { termsAccepted: false });
  const { page } = session;
  await page.waitForSelector('#cguAccept');
  for (const size of [LARGE, SMALL]) {
    await resize(page, size);
    await page.click('#modalActions >> text=Accepter et continuer');
    const missing = '#modalBody .err:not([hidden])';
    await session.shows(missing, 'Pour continuer, cochez la case ci-dessus.');
    await page.waitForFunction(
      (selector) => {
        const r = document.querySelector(selector).getBoundingClientRect();
        return r.top >= 0 && r.bottom <= innerHeight;
      },
      missing,
    );
    await session.screenshot(`texts-terms-refused-${size.width}`);
  }
  await page.check('#cguAccept');
  assert.equal(await page.locator('#modalBody .err:not([hidden])').count(), 0);
  await page.click('#modalActions >> text=Accepter et continuer');
  await page.evaluate(() => startupGate);
});

test('Ctrl+A in a dialog selects the dialog, never the document behind it', async (t) => {
  const docs = workFolder(t);
  const session = await startSession(t);
  const { page } = session;
  await session.open(docs.pdf('lettre.pdf'));
  await page.click('#btnRestore');
  await page.waitForSelector('#modalBody >> text=Retrouver les vraies informations');
  await page.locator('#modalActions button').first().focus();
  await page.keyboard.press('Control+A');
  const selected = await page.evaluate(() => {
    const selection = window.getSelection();
    const body = document.getElementById('modalBody');
    return {
      text: selection.toString(),
      inside: body.contains(selection.anchorNode) && body.contains(selection.focusNode),
    };
  });
  assert.equal(selected.inside, true);
  assert.ok(selected.text.includes('Retrouver les vraies informations'), selected.text);
  assert.equal(selected.text.includes('BERTRAND'), false, 'nothing of the document');
  await shootBoth(session, 'texts-select-all-dialog');

  // In a field the keys keep their own meaning: the typed text.
  await page.click('#modalBody >> text=Coller un texte…');
  await page.fill('#modalBody textarea', 'Bonjour [PERSONNE_1]');
  await page.focus('#modalBody textarea');
  await page.keyboard.press('Control+A');
  assert.equal(
    await page.evaluate(() => {
      const area = document.activeElement;
      return area.value.slice(area.selectionStart, area.selectionEnd);
    }),
    'Bonjour [PERSONNE_1]',
  );
});

test('a CSV file says nothing of pictures, and cells read one way in a CSV and a workbook', async (t) => {
  const folder = testFolder(t);
  const rows = [
    ['Nom', 'Courriel'],
    ['Dossier 1', 'claire.bertrand@exemple.fr'],
  ];
  const lines = rows.map((row) => row.join(';') + '\n');
  const csv = writeFixture(folder, 'contacts.csv', lines.join(''));
  const xlsx = writeFixture(folder, 'contacts.xlsx', workbook(rows, 'Clients'));
  const session = await startSession(t);
  const { page } = session;
  const place = '#groups .group[data-group="email"] .item .place';
  await session.open(csv);
  await session.shows('#reliability', 'Fiabilité : élevée — texte lu directement dans le fichier CSV.');
  await page.click('#groups .group[data-group="email"] .group-name');
  await session.shows(place, 'cellule B2');
  await shootBoth(session, 'texts-csv-panel');

  await session.open(xlsx);
  await session.shows(
    '#reliability',
    "Fiabilité : élevée — texte lu directement dans le fichier Excel. Les images qu'il contient ne sont pas lues.",
  );
  await page.click('#groups .group[data-group="email"] .group-name');
  await session.shows(place, 'cellule B2 (Clients)');
  await shootBoth(session, 'texts-workbook-place');
});

test('a text or CSV file is never promised hidden data to remove, alone or in a batch', async (t) => {
  const docs = workFolder(t);
  const csv = writeFixture(docs.folder, 'articles.csv', 'Article;Nombre\nCrayons;3\n');
  const pdf = docs.pdf('lettre.pdf');
  const emptyPdf = docs.pdf('rien.pdf', [['Rien à signaler.']]);
  const session = await startSession(t);
  const { page } = session;
  const nothingTicked = async (file) => {
    await session.open(file);
    await page.click('#allOff');
    session.answerDialog('message', 'No');
    return (await session.dialogOf('message', () => page.click('#btnExport'))).message;
  };
  assert.equal(
    await nothingTicked(csv),
    "Aucune information n'est cochée. Créer quand même un nouveau fichier, qui reprendra le texte tel quel ?",
  );
  assert.equal(
    await nothingTicked(pdf),
    "Aucune information n'est cochée. Créer quand même un nouveau fichier, sans les informations cachées du fichier (auteur, commentaires…) ?",
  );

  await page.evaluate(() => {
    document.getElementById('btnBatch').hidden = false;
  });
  await page.click('#btnBatch');
  session.answerDialog('open', [csv, emptyPdf]);
  await page.click('text=Ajouter des fichiers…');
  await page.click('text=Traiter 2 document(s)');
  await session.shows('#modalBody h2', 'Lot terminé');
  await session.showsAll('#modalBody .batch-file', [
    '✓ articles.csv → articles-masque.csv Vérifié Aucune donnée détectée : texte recopié tel quel.',
    '✓ rien.pdf → rien-masque.pdf Vérifié Aucune donnée détectée : copie nettoyée (métadonnées retirées).',
  ]);
  await shootBoth(session, 'texts-batch-no-hidden-data');
});
