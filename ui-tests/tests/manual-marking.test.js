// Marking by hand what the search missed: passages of a text, words and frames on a page,
// whole cells of a sheet. Each journey ends with an export asked of the host, whose file is
// read back by a reader of its own.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { textPdf, workbook, testFolder, writeFixture } = require('../lib/fixtures');
const { settleUntil } = require('../lib/outputs');

after(closeBrowser);

/** A fresh folder holding the file `name`, and a session in which it is opened. */
async function openFixture(t, name, content) {
  const dir = testFolder(t);
  const file = writeFixture(dir, name, content);
  const session = await startSession(t);
  await session.open(file);
  return { dir, session, page: session.page };
}

const setZoom = (page, zoom) =>
  page.evaluate((z) => {
    state.zoom = z;
    applyZoom(false);
  }, zoom);

/** Exports the shown document with its ticked detections, masked, and gives the file's path. */
async function exportShown(session, dir, name) {
  const ids = await session.page.evaluate(() => tickedIds(findTab(state.active)));
  const destination = path.join(dir, name);
  const result = await session.host.invoke('exporter', { ids, mode: 'masquer', destination });
  assert.equal(result.path, destination);
  return destination;
}

const pdfText = (file) => execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
const unzipText = (file, member) => execFileSync('unzip', ['-p', file, member], { encoding: 'utf8' });

/** The first page of a PDF in grey at 72 dots per inch: one pixel per point. */
function firstPageGrey(file, dir) {
  const picture = path.join(dir, 'page');
  execFileSync('pdftoppm', ['-gray', '-r', '72', '-singlefile', file, picture]);
  const pgm = fs.readFileSync(`${picture}.pgm`);
  const [magic, width, height] = pgm.toString('latin1', 0, 20).split(/\s+/);
  assert.equal(magic, 'P5');
  const header = pgm.indexOf('255\n') + 4;
  return {
    width: Number(width),
    height: Number(height),
    pixel: (x, y) => pgm[header + y * Number(width) + x],
  };
}

/** Selects the code points [from, to) of an element's text, then releases the mouse there. */
async function selectInBlock(page, selector, from, to) {
  await page.evaluate(
    ([sel, a, b]) => {
      const element = document.querySelector(sel);
      // One place per code point of the element's text, across its text nodes.
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      const places = [];
      let count = 0;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        let unit = 0;
        for (const char of node.data) {
          places[count++] = [node, unit];
          unit += char.length;
        }
        places[count] = [node, unit];
      }
      const range = document.createRange();
      range.setStart(...places[a]);
      range.setEnd(...places[b]);
      const selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      const box = range.getBoundingClientRect();
      element.dispatchEvent(
        new MouseEvent('mouseup', { bubbles: true, clientX: box.right, clientY: box.bottom }),
      );
    },
    [selector, from, to],
  );
}

test('a passage after an emoji filed as Personne with the key 2, then exported', async (t) => {
  const { dir, session, page } = await openFixture(
    t,
    'projet.txt',
    '📅 Projet Hirondelle : réunion lundi.\nLe projet Hirondelle avance bien.\n',
  );

  await selectInBlock(page, '.textdoc [data-b="0"]', 9, 19);
  await page.waitForSelector('.float-menu.chooser');
  assert.deepEqual(session.callsOf('selection_texte').map((c) => c.args), [
    { bloc: 0, debut: 9, fin: 19 },
  ]);
  assert.equal(await session.text('.chooser .menu-title'), 'Ranger « Hirondelle » dans :');
  assert.deepEqual(
    await page.$$eval('.chooser .menu-item', (items) => items.map((i) => i.textContent)),
    ['Ajout', 'Personne', 'Société', 'Lieu', 'Adresse', 'Numéro / référence', 'Date'],
  );
  assert.equal(await session.text('.chooser .menu-hint'), 'Toutes ses occurrences dans le document suivent.');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Ajout');
  // While the chooser is open the passage is already a ticked manual detection.
  assert.deepEqual(
    await page.evaluate(() =>
      state.analysis.detections.filter((d) => d.category === 'manuel').map((d) => [d.text, isOn(d)]),
    ),
    [['Hirondelle', true]],
  );
  await session.screenshot('category-chooser');

  await page.keyboard.press('2');
  await page.waitForFunction(() => !document.querySelector('.float-menu'));
  await session.idle();
  assert.equal(
    await session.text('#toast'),
    'Personne : « Hirondelle » — 2 occurrence(s) dans le document.',
  );
  assert.deepEqual(await page.evaluate(() => state.terms), ['personne\u001fHirondelle']);
  assert.deepEqual(
    await page.$$eval('.textdoc .hl.on', (marks) => marks.map((m) => m.textContent)),
    ['Hirondelle', 'Hirondelle'],
  );
  assert.equal(
    await page.evaluate(() => state.analysis.detections.filter((d) => d.category === 'manuel').length),
    0,
    'the term covers the passage: the manual selection is removed',
  );

  const output = fs.readFileSync(await exportShown(session, dir, 'projet-masque.txt'), 'utf8');
  assert.doesNotMatch(output, /Hirondelle/);
  assert.match(output, /réunion lundi/);
});

test('a selection across two paragraphs adds nothing and says why', async (t) => {
  const { session, page } = await openFixture(
    t,
    'deux.txt',
    'Première ligne ici.\nSeconde ligne là.\n',
  );
  await page.evaluate(() => {
    const [first, second] = document.querySelectorAll('.textdoc .para');
    const range = document.createRange();
    range.setStart(first.firstChild, 9);
    range.setEnd(second.firstChild, 7);
    window.getSelection().addRange(range);
    second.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, clientX: 300, clientY: 200 }));
  });
  assert.equal(
    await session.text('#toast'),
    "Sélectionnez un passage à l'intérieur d'un seul paragraphe ou d'une seule cellule.",
  );
  assert.equal(session.callsOf('selection_texte').length, 0);
  assert.equal(await page.locator('.float-menu').count(), 0);
});

/** Selects the first occurrence of `text` in a text node of the element, as shown on screen. */
async function selectShown(page, selector, text) {
  await page.evaluate(
    ([sel, wanted]) => {
      const element = document.querySelector(sel);
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf(wanted);
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + wanted.length);
        window.getSelection().removeAllRanges();
        window.getSelection().addRange(range);
        return;
      }
      throw new Error(`« ${wanted} » is not shown`);
    },
    [selector, text],
  );
}

const releaseIn = (page, selector) =>
  page.$eval(selector, (element) =>
    element.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, clientX: 300, clientY: 200 })),
  );

test('in the pseudonymised preview a passage after a label is marked where it lies', async (t) => {
  const { dir, session, page } = await openFixture(
    t,
    'courriel.txt',
    'Courriel : jean.martin@exemple.fr puis le projet Hirondelle avance.\n',
  );
  await page.click('#viewSwitch button[data-value="apercu"]');
  await page.click('#modeSwitch button[data-value="pseudonymiser"]');
  const para = '.textdoc [data-b="0"]';
  assert.equal(
    await session.text(para),
    'Courriel : [EMAIL_1] puis le projet Hirondelle avance.',
  );

  // A label shows no text of the document: a passage holding one is refused.
  await page.$eval(para, (element) => {
    const label = element.querySelector('.hl.on').firstChild;
    const range = document.createRange();
    range.setStart(label, 3);
    range.setEnd(label.parentElement.nextSibling, 5);
    window.getSelection().addRange(range);
  });
  await releaseIn(page, para);
  assert.equal(await session.text('#toast'), 'Ce passage est déjà traité.');
  assert.equal(await page.evaluate(() => window.getSelection().toString()), '');

  // The label is 9 characters long, the address it hides 22: the offsets count the address.
  await selectShown(page, para, 'Hirondelle');
  await releaseIn(page, para);
  await page.waitForSelector('.float-menu.chooser');
  assert.deepEqual(session.callsOf('selection_texte').map((c) => c.args), [
    { bloc: 0, debut: 49, fin: 59 },
  ]);
  assert.equal(await session.text('.chooser .menu-title'), 'Ranger « Hirondelle » dans :');
  await page.keyboard.press('1');
  await session.idle();
  assert.equal(await session.text('#toast'), 'Ajout : « Hirondelle » — 1 occurrence(s) dans le document.');

  const output = fs.readFileSync(await exportShown(session, dir, 'courriel-masque.txt'), 'utf8');
  assert.doesNotMatch(output, /Hirondelle|jean\.martin/);
  assert.match(output, / puis le projet .* avance\./);
});

test('a passage selected inside a CSV cell opens the category chooser, not the cell menu', async (t) => {
  const { dir, session, page } = await openFixture(
    t,
    'suivi.csv',
    'Nom;Commentaire\nDupont;Vu avec le projet Hirondelle hier\n',
  );
  const text = '.grid td[data-row="2"][data-col="2"] .ct';
  assert.equal(await page.$eval(text, (element) => element.dataset.off), '7');

  // A press in the cell, the passage selected, the button released where it was pressed.
  const box = await page.locator(text).boundingBox();
  await page.mouse.move(box.x + 2, box.y + box.height / 2);
  await page.mouse.down();
  await selectShown(page, text, 'Hirondelle');
  await page.mouse.up();
  await page.waitForSelector('.float-menu.chooser');
  await session.settle();
  assert.equal(await page.locator('.float-menu.cell-menu').count(), 0);
  assert.equal(await page.locator('.grid td.sel').count(), 0);
  assert.deepEqual(session.callsOf('selection_texte').map((c) => c.args), [
    { bloc: 1, debut: 25, fin: 35 },
  ]);
  await page.keyboard.press('2');
  await session.idle();
  assert.equal(
    await session.text('#toast'),
    'Personne : « Hirondelle » — 1 occurrence(s) dans le document.',
  );

  const output = fs.readFileSync(await exportShown(session, dir, 'suivi-masque.csv'), 'utf8');
  assert.doesNotMatch(output, /Hirondelle/);
  assert.match(output, /;Vu avec le projet .* hier/);
});

test('a passage of a CSV cell is sent at its place in the line', async (t) => {
  const { dir, session, page } = await openFixture(t, 'codes.csv', 'Nom;Code\r\nAlpha;Zorglub secret\r\n');
  const cell = '.grid td[data-row="2"][data-col="2"] .ct';
  assert.equal(await page.getAttribute(cell, 'data-off'), '6');
  await selectInBlock(page, cell, 8, 14);
  await page.waitForSelector('.float-menu.chooser');
  assert.deepEqual(session.callsOf('selection_texte').at(-1).args, { bloc: 1, debut: 14, fin: 20 });
  assert.equal(await session.text('.chooser .menu-title'), 'Ranger « secret » dans :');
  await page.keyboard.press('Escape');
  await session.idle();
  const output = fs.readFileSync(await exportShown(session, dir, 'codes-masque.csv'), 'utf8');
  assert.doesNotMatch(output, /secret/);
  assert.match(output, /Zorglub/);
});

const CODE_PAGES = [
  ['Nom de code : Hirondelle Bleue'],
  ['Nom de code : Mouette Grise'],
  { lines: ['Nom de code : Pinson Vert'], rotate: 90 },
];

/** Drags on a page from the middle of one word to the middle of another, by their indexes. */
async function dragWords(page, index, from, to) {
  const words = await page.evaluate((i) => loadWords(i), index);
  const element = page.locator(`.page[data-page="${index}"]`);
  await page.evaluate((i) => scrollToPage(i), index);
  const [box, size] = await Promise.all([
    element.boundingBox(),
    page.evaluate((i) => state.analysis.pages[i], index),
  ]);
  const scale = box.width / size.width;
  const at = ([x, y, w, h], dx) => [box.x + (x + w * dx) * scale, box.y + (y + h / 2) * scale];
  const [x0, y0] = at(words[from], 0.2);
  const [x1, y1] = at(words[to], 0.8);
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  await page.mouse.move((x0 + x1) / 2, (y0 + y1) / 2);
  await page.mouse.move(x1, y1);
  await page.mouse.up();
}

test('words dragged over on a page at 100 %, at 150 % and on a turned page', async (t) => {
  const { dir, session, page } = await openFixture(t, 'codes.pdf', textPdf(CODE_PAGES));

  const cases = [
    { index: 0, zoom: 1, label: '100 %', words: 'Hirondelle Bleue' },
    { index: 1, zoom: 1.5, label: '150 %', words: 'Mouette Grise' },
    { index: 2, zoom: 1, label: '100 %', words: 'Pinson Vert' },
  ];
  for (const { index, zoom, label, words } of cases) {
    await setZoom(page, zoom);
    assert.equal(await session.text('#zoomVal'), label);
    const count = (await page.evaluate((i) => loadWords(i), index)).length;
    assert.equal(count, 6, `six words on page ${index + 1}`);
    await session.answerOf('selection_manuelle', () => dragWords(page, index, 4, 5));
    await page.waitForSelector('.float-menu.chooser');
    assert.equal(await session.text('.chooser .menu-title'), `Ranger « ${words} » dans :`);
    const sent = session.callsOf('selection_manuelle').at(-1).args;
    assert.equal(sent.page, index);
    assert.ok(sent.w > 0 && sent.h >= 0 && sent.depart.length === 2 && sent.arrivee.length === 2);
    await page.keyboard.press('Escape');
    await session.idle();
    assert.equal(
      await session.text('#toast'),
      `Ajout : « ${words} » — 1 occurrence(s) dans le document.`,
    );
  }
  const turned = await page.evaluate(() => state.analysis.pages[2]);
  assert.ok(turned.width > turned.height, 'the third page is shown turned');
  assert.deepEqual(await page.evaluate(() => state.terms), [
    'Hirondelle Bleue',
    'Mouette Grise',
    'Pinson Vert',
  ]);

  const output = pdfText(await exportShown(session, dir, 'codes-masque.pdf'));
  for (const { words } of cases) {
    for (const word of words.split(' ')) assert.doesNotMatch(output, new RegExp(word));
  }
  assert.equal((output.match(/Nom de code/g) ?? []).length, 3);
});

test('a frame on a blank part of a page becomes a zone, black in the export', async (t) => {
  const { dir, session, page } = await openFixture(
    t,
    'vide.pdf',
    textPdf([['Une seule ligne de texte.']]),
  );
  await setZoom(page, 1);
  const box = await page.locator('.page[data-page="0"]').boundingBox();
  const scale = box.width / 595;
  // From (200, 400) to (400, 500) in points.
  await page.mouse.move(box.x + 200 * scale, box.y + 400 * scale);
  await page.mouse.down();
  await page.mouse.move(box.x + 300 * scale, box.y + 450 * scale);
  await page.mouse.move(box.x + 400 * scale, box.y + 500 * scale);
  await page.waitForSelector('.page .sel-frame');
  await session.screenshot('drawn-frame');
  await page.mouse.up();
  await page.waitForFunction(() => state.analysis.detections.some((d) => d.category === 'zone'));
  assert.equal(
    await session.text('#toast'),
    'Zone sans texte ajoutée : elle sera noircie, image comprise.',
  );
  assert.equal(await page.locator('.float-menu').count(), 0, 'no chooser for a zone');
  assert.equal(await page.locator('.page .sel-layer').count(), 0);
  const zone = await page.evaluate(() => state.analysis.detections.find((d) => d.category === 'zone'));
  assert.equal(zone.reason, 'Zone sans texte sélectionnée à la main (image, signature, scan…)');
  const group = page.locator('#groups .group[data-group="zone"]');
  assert.equal(await group.locator('.group-name').textContent(), zone.category_label);
  assert.match(zone.category_label, /^Zone sans texte/);

  // A press whose page words are still being read ends where the button was released.
  await page.evaluate(() => WORDS.clear());
  const held = session.hold('mots_page');
  await page.mouse.move(box.x + 100 * scale, box.y + 250 * scale);
  await held.reached;
  await page.mouse.down();
  await page.mouse.move(box.x + 150 * scale, box.y + 300 * scale);
  await page.mouse.up();
  held.release();
  await page.waitForFunction(
    () => state.analysis.detections.filter((d) => d.category === 'zone').length === 2,
  );
  const late = session.callsOf('selection_manuelle').at(-1).args;
  assert.deepEqual(
    [late.x, late.y, late.w, late.h].map(Math.round),
    [100, 250, 50, 50],
    'the frame spans to the release',
  );

  // A short click adds nothing.
  const frames = session.callsOf('selection_manuelle').length;
  await page.mouse.click(box.x + 450 * scale, box.y + 200 * scale);
  await session.settle();
  assert.equal(session.callsOf('selection_manuelle').length, frames);

  const { height, pixel } = firstPageGrey(await exportShown(session, dir, 'vide-masque.pdf'), dir);
  assert.ok(height >= 842);
  assert.ok(pixel(300, 450) < 40, `the zone is black (${pixel(300, 450)})`);
  assert.ok(pixel(100, 700) > 200, 'the rest of the page stays white');
});

test('a frame drawn from a point under a showing toast makes its zone', async (t) => {
  const { session, page } = await openFixture(t, 'vide.pdf', textPdf([['Une ligne.']]));
  const box = await page.locator('.page[data-page="0"]').boundingBox();
  const scale = box.width / 595;
  const drag = async (from, to) => {
    await page.mouse.move(...from);
    await page.mouse.down();
    await page.mouse.move((from[0] + to[0]) / 2, (from[1] + to[1]) / 2);
    await page.mouse.move(...to);
    await page.mouse.up();
  };
  const zones = () => page.evaluate(() => state.analysis.detections.filter((d) => d.category === 'zone'));
  await drag([box.x + 100 * scale, box.y + 300 * scale], [box.x + 200 * scale, box.y + 350 * scale]);
  await page.waitForFunction(() => !document.getElementById('toast').hidden);
  assert.equal(await session.text('#toast'), 'Zone sans texte ajoutée : elle sera noircie, image comprise.');

  // The toast lies over the page: a frame drawn from its middle is a frame on the page.
  const toast = await page.locator('#toast').boundingBox();
  const start = [toast.x + toast.width / 2, toast.y + toast.height / 2];
  assert.equal(
    await page.evaluate(([x, y]) => document.elementsFromPoint(x, y).some((e) => e.matches('.page')), start),
    true,
  );
  await drag(start, [start[0] + 80, start[1] - 60]);
  await page.waitForFunction(() => state.analysis.detections.filter((d) => d.category === 'zone').length === 2);
  await session.screenshot('frame-under-toast');
  const sent = session.callsOf('selection_manuelle').at(-1).args;
  const pressed = [(start[0] - box.x) / scale, (start[1] - box.y) / scale];
  assert.ok(
    sent.depart.every((value, i) => Math.abs(value - pressed[i]) < 1.5),
    `the frame starts where the button was pressed: ${sent.depart} for ${pressed}`,
  );
  assert.equal((await zones()).length, 2);
  assert.equal(await page.evaluate(() => window.getSelection().toString()), '', 'no text selected');
});

test('a frame drawn at 150 % on a turned page is black where it was drawn; a tiny one holds nothing', async (t) => {
  const { dir, session, page } = await openFixture(
    t,
    'tourne.pdf',
    textPdf([{ lines: ['Nom de code : Pinson Vert'], rotate: 90 }]),
  );
  await setZoom(page, 1.5);
  assert.equal(await session.text('#zoomVal'), '150 %');
  const size = await page.evaluate(() => state.analysis.pages[0]);
  assert.deepEqual([size.width, size.height], [842, 595], 'the page is shown turned');
  const box = await page.locator('.page[data-page="0"]').boundingBox();
  const scale = box.width / size.width;
  const at = (x, y) => [box.x + x * scale, box.y + y * scale];
  // From (300, 200) to (450, 300) in points of the page as shown.
  await page.mouse.move(...at(300, 200));
  await page.mouse.down();
  await page.mouse.move(...at(380, 250));
  await page.mouse.move(...at(450, 300));
  await page.waitForSelector('.page .sel-frame');
  await session.screenshot('drawn-frame-turned');
  await page.mouse.up();
  await page.waitForFunction(() => state.analysis.detections.some((d) => d.category === 'zone'));
  assert.equal(await session.text('#toast'), 'Zone sans texte ajoutée : elle sera noircie, image comprise.');
  const sent = session.callsOf('selection_manuelle').at(-1).args;
  assert.deepEqual([sent.x, sent.y, sent.w, sent.h].map(Math.round), [300, 200, 150, 100]);

  // Five pixels are a drag, but a frame of three points over nothing holds nothing.
  const [x, y] = at(200, 120);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 5, y + 5);
  await page.mouse.up();
  // The answer is shown a few steps after the call returns: wait for the toast to change.
  await settleUntil(session, () => session.callsOf('selection_manuelle').length >= 2);
  await page.waitForFunction(() => !document.getElementById('toast').textContent.startsWith('Zone'));
  assert.equal(session.callsOf('selection_manuelle').length, 2);
  assert.equal(
    await session.text('#toast'),
    'Rien sous la sélection : glissez sur le texte, ou tracez un cadre autour.',
  );
  assert.equal(await page.evaluate(() => state.analysis.detections.length), 1);

  const output = await exportShown(session, dir, 'tourne-masque.pdf');
  const { width, pixel } = firstPageGrey(output, dir);
  assert.equal(width, 842);
  assert.ok(pixel(375, 250) < 40, `the zone is black (${pixel(375, 250)})`);
  assert.ok(pixel(290, 250) > 200 && pixel(460, 250) > 200, 'beside it the page stays white');
  assert.match(pdfText(output), /Nom de code : Pinson Vert/);
});

const TOWNS = [
  ['Réf', 'Ville', 'Code', 'Note'],
  ['1', 'Quimperlé', 'Lambda', 'Rouge'],
  ['2', 'Concarneau', 'Sigma', 'Orange'],
  ['3', 'Douarnenez', 'Kappa', 'Violet'],
];

/** A cell of the grid, and where to press it: beside its text, as a press on a highlight ticks. */
function gridCells(page) {
  const cell = (row, col) => page.locator(`.grid td[data-row="${row}"][data-col="${col}"]`);
  const beside = async (row, col) => {
    const box = await cell(row, col).boundingBox();
    return { position: { x: box.width - 2, y: box.height - 2 } };
  };
  return { cell, beside };
}

/** The texts of a workbook's cells as its XML parts hold them. */
const workbookXml = (file) =>
  unzipText(file, 'xl/sharedStrings.xml') + unzipText(file, 'xl/worksheets/sheet1.xml');

test('cells B2 to D4 chosen with a click and Shift+click, masked as Personne', async (t) => {
  const { dir, session, page } = await openFixture(t, 'tableau.xlsx', workbook(TOWNS));
  const { cell, beside } = gridCells(page);
  await cell(2, 2).click(await beside(2, 2));
  await page.waitForSelector('.float-menu.cell-menu');
  assert.equal(await session.text('.cell-menu .menu-title'), 'B2 · 1 cellule avec du contenu');
  const labels = await page.$$eval('.cell-menu .menu-label', (items) => items.map((i) => i.textContent));
  assert.deepEqual(labels, [
    'Masquer cette cellule en entier comme :',
    'Ou généraliser (garder une information utile) :',
  ]);
  assert.equal(await page.locator('.grid td.sel').count(), 1);

  // The menu lies over the cells below it: Escape puts it away first.
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.float-menu').count(), 0);
  await cell(4, 4).click({ ...(await beside(4, 4)), modifiers: ['Shift'] });
  await page.waitForSelector('.float-menu.cell-menu');
  assert.equal(await session.text('.cell-menu .menu-title'), 'B2:D4 · 9 cellules avec du contenu');
  assert.equal(await session.text('.cell-menu .menu-label'), 'Masquer ces cellules en entier comme :');
  assert.equal(await page.locator('.grid td.sel').count(), 9);
  assert.equal(
    await session.text('.cell-menu .menu-hint'),
    'Maj+clic ou glisser : plage · clic sur une lettre ou un numéro : colonne ou ligne entière. Seules ces cellules sont modifiées, même si leur texte est ailleurs.',
  );
  await session.screenshot('cell-menu');

  await page.keyboard.press('1');
  await page.waitForFunction(() => state.analysis.detections.some((d) => d.cell === '0!D4'));
  assert.equal(await session.text('#toast'), '9 cellule(s) masquée(s) : Personne.');
  assert.deepEqual(session.callsOf('selection_cellules').map((c) => c.args), [
    {
      onglet: 0,
      cellules: ['B2', 'C2', 'D2', 'B3', 'C3', 'D3', 'B4', 'C4', 'D4'],
      categorie: 'personne',
      regle: null,
    },
  ]);
  assert.equal(await page.locator('.grid td.picked').count(), 9);

  const output = await exportShown(session, dir, 'tableau-masque.xlsx');
  const xml = workbookXml(output);
  for (const row of TOWNS.slice(1)) {
    for (const text of row.slice(1)) assert.ok(!xml.includes(text), `${text} is gone`);
  }
  assert.ok(xml.includes('Ville') && xml.includes('Note'), 'the header row stays');
});

test('cells dragged over, a row, the tick of its data and a choice taken back, then exported', async (t) => {
  const { dir, session, page } = await openFixture(t, 'villes.xlsx', workbook(TOWNS));
  const { cell, beside } = gridCells(page);
  // The menu's title and its buttons other than the categories and the generalisations.
  const cellMenu = async () => {
    await page.waitForSelector('.float-menu.cell-menu');
    return page.$$eval('.cell-menu .menu-title, .cell-menu .menu-item:not(:has(.sq, .example))', (items) =>
      items.map((item) => item.textContent),
    );
  };

  // A drag from C2 to D3.
  const from = await cell(2, 3).boundingBox();
  const to = await cell(3, 4).boundingBox();
  await page.mouse.move(from.x + from.width - 2, from.y + from.height - 2);
  await page.mouse.down();
  await page.mouse.move(to.x + to.width / 2, to.y + 2, { steps: 4 });
  await page.mouse.move(to.x + to.width - 2, to.y + to.height - 2);
  await page.mouse.up();
  assert.deepEqual(await cellMenu(), ['C2:D3 · 4 cellules avec du contenu']);
  assert.equal(await page.locator('.grid td.sel').count(), 4);
  assert.equal(await page.locator('.float-menu').count(), 1, 'the cell menu alone');
  assert.equal(await page.locator('#toast').isVisible(), false);
  assert.equal(session.callsOf('selection_texte').length, 0);
  await page.keyboard.press('9');
  await session.idle();
  assert.equal(await session.text('#toast'), '4 cellule(s) masquée(s) : Autre donnée.');
  assert.equal(await page.locator('.grid td.picked').count(), 4);

  // Row 4 by its number: its one detected datum is unticked from the menu.
  await page.click('.grid tbody th.rownum[data-row="4"]');
  assert.deepEqual(await cellMenu(), [
    'A4:D4 · 4 cellules avec du contenu',
    'Décocher les 1 donnée(s) détectée(s)',
  ]);
  await page.click('.cell-menu .menu-item:has-text("Décocher")');
  assert.equal(await page.locator('.float-menu').count(), 0);
  assert.equal(await page.locator('.grid td[data-row="4"] .hl.on').count(), 0);

  // A right click outside the range chooses that cell, already chosen: its choice is taken back.
  await cell(3, 3).click({ ...(await beside(3, 3)), button: 'right' });
  assert.deepEqual(await cellMenu(), ['C3 · 1 cellule avec du contenu', 'Retirer le choix de 1 cellule(s)']);
  await page.click('.cell-menu .menu-item:has-text("Retirer le choix")');
  await session.idle();
  assert.equal(session.callsOf('retirer_selection').length, 1);
  assert.equal(await page.locator('.grid td.picked').count(), 3);
  assert.equal(await page.locator('.grid td[data-row="3"][data-col="3"]').textContent(), 'Sigma');

  const xml = workbookXml(await exportShown(session, dir, 'villes-masque.xlsx'));
  for (const gone of ['Lambda', 'Rouge', 'Orange', 'Quimperlé', 'Concarneau']) {
    assert.ok(!xml.includes(gone), `${gone} is gone`);
  }
  for (const kept of ['Sigma', 'Douarnenez', 'Kappa', 'Violet']) {
    assert.ok(xml.includes(kept), `${kept} stays`);
  }
});

test('a column generalised by year: the cells without a date stay, the preview shows the year', async (t) => {
  const rows = [
    ['Nom', 'Naissance'],
    ['Alpha', '02/06/1985'],
    ['Beta', 'inconnue'],
    ['Gamma', ''],
  ];
  const { dir, session, page } = await openFixture(t, 'naissances.xlsx', workbook(rows));

  await page.click('.grid thead th.col[data-col="2"]');
  await page.waitForSelector('.float-menu.cell-menu');
  assert.equal(await session.text('.cell-menu .menu-title'), 'B2:B4 · 2 cellules avec du contenu');
  await page.click('.cell-menu .menu-item:has-text("Année seule")');
  await session.idle();
  // The message is longer than a toast shows: its first 137 characters and "…".
  const message =
    '1 cellule(s) généralisée(s) : année seule. 1 laissée(s) telle(s) quelle(s) : format non reconnu. ' +
    'La généralisation ne figure pas dans la table de correspondance.';
  assert.equal(await session.text('#toast'), [...message].slice(0, 137).join('') + '…');
  assert.deepEqual(session.callsOf('selection_cellules').at(-1).args, {
    onglet: 0,
    cellules: ['B2', 'B3'],
    categorie: 'manuel',
    regle: 'annee',
  });
  const picked = page.locator('.grid td.picked');
  assert.equal(await picked.textContent(), '02/06/1985');
  await page.click('#viewSwitch button[data-value="apercu"]');
  assert.equal(await picked.textContent(), '1985');
  await page.click('#modeSwitch button[data-value="pseudonymiser"]');
  assert.equal(await picked.textContent(), '1985', 'the year in both modes');
  assert.match(await picked.locator('.hl').getAttribute('class'), /\bgeneral\b/);

  const output = await exportShown(session, dir, 'naissances-masque.xlsx');
  const xml = unzipText(output, 'xl/sharedStrings.xml') + unzipText(output, 'xl/worksheets/sheet1.xml');
  assert.ok(!xml.includes('02/06/1985'), 'the whole date is gone');
  assert.ok(xml.includes('>1985<'), 'the year is written in its place');
});

test('a manual selection removed with × leaves the list, and the output keeps its text', async (t) => {
  const { dir, session, page } = await openFixture(t, 'oiseaux.txt', 'Le projet Hirondelle avance.\n');

  // Part of a word: the term's search finds no whole word, so the manual selection stays.
  await selectInBlock(page, '.textdoc [data-b="0"]', 12, 18);
  await page.waitForSelector('.float-menu.chooser');
  await page.mouse.click(900, 700);
  await page.waitForFunction(() => !document.querySelector('.float-menu'));
  await session.idle();
  assert.equal(await session.text('#toast'), 'Ajout : « rondel » — 0 occurrence(s) dans le document.');
  // The new selection's group is open already.
  const group = page.locator('#groups .group[data-group="manuel"]');
  assert.equal(await group.locator('.item').count(), 1);
  assert.deepEqual(
    await group.locator('.item .mini').evaluateAll((buttons) => buttons.map((b) => [b.textContent, b.title])),
    [
      ['toutes', 'Rechercher et masquer toutes les occurrences de ce texte'],
      ['×', 'Retirer cette sélection'],
    ],
  );
  await group.locator('.item .mini', { hasText: 'toutes' }).click();
  assert.equal(await session.text('#toast'), 'Toutes les occurrences de « rondel » sont recherchées.');
  await session.idle();
  assert.deepEqual(await page.evaluate(() => state.terms), ['rondel'], 'no second term');
  await group.locator('.item .mini', { hasText: '×' }).click();
  await page.waitForFunction(() => !state.analysis.detections.some((d) => d.category === 'manuel'));
  assert.equal(session.callsOf('retirer_selection').length, 1);
  assert.equal(await page.locator('#groups .group[data-group="manuel"]').count(), 0);

  const output = fs.readFileSync(await exportShown(session, dir, 'oiseaux-masque.txt'), 'utf8');
  assert.match(output, /Le projet Hirondelle avance\./);
});
