// The text view of text and Office documents, and the sheet view of workbooks.
'use strict';

const assert = require('node:assert/strict');
const { after, test } = require('node:test');
const { startSession, closeBrowser, plain } = require('../lib/session');
const { hostFixture } = require('../lib/fixtures');
const { shootBoth } = require('../lib/sizes');

after(closeBrowser);

test('a text with an emoji before a name highlights exactly the name', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  await session.open(hostFixture('note.txt'));
  assert.deepEqual(
    await page.$$eval('.textdoc .hl', (marks) => marks.map((m) => m.textContent)),
    ['Martine Dubreuil', '4 avril 2025'],
  );
  assert.equal(
    await session.text('.textdoc .para'),
    '📅 Rendez-vous avec Madame Martine Dubreuil le 4 avril 2025.',
  );
  assert.equal(
    await session.text('#reliability'),
    'Fiabilité : élevée — texte lu directement dans le fichier Texte.',
  );
  const reason = await page.evaluate(() => state.analysis.detections[0].reason);
  assert.equal(
    await page.getAttribute('.textdoc .hl', 'title'),
    `Nom de personne — Martine Dubreuil\n${reason}\n(cliquer pour ne pas masquer)`,
  );
  const name = page.locator('.textdoc .hl >> nth=0');
  assert.match(await name.getAttribute('class'), /\bon\b/);
  await name.click();
  assert.doesNotMatch(await name.getAttribute('class'), /\bon\b/, 'the click unticks the name');
  assert.match(await name.getAttribute('title'), /\(cliquer pour masquer\)$/);
  await name.click();

  // In the preview, pseudonymised: labels in place of the text.
  await page.click('#modeSwitch button[data-value="pseudonymiser"]');
  await page.click('#viewSwitch button[data-value="apercu"]');
  assert.deepEqual(
    await page.$$eval('.textdoc .hl', (marks) => marks.map((m) => m.textContent)),
    ['[PERSONNE_1]', '4 avril 2025'],
  );
  await session.screenshot('text-view');
});

test('a workbook: hidden sheet, pages of 1,000 rows read through the host, row filter', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  await session.open(hostFixture('grand-tableau.xlsx'));

  const sheetTabs = await page.$$eval('.sheet-tab', (tabs) =>
    tabs.map((tab) => [tab.firstChild.textContent, tab.querySelector('.hidden-mark')?.textContent ?? '']),
  );
  assert.deepEqual(sheetTabs, [
    ['Données', ''],
    ['Cachée', 'masqué'],
    ['Fin', ''],
  ]);
  assert.equal(await session.text('.pager-text'), 'Lignes 1 à 1 000 sur 2 500');
  assert.equal(await page.locator('.pager button', { hasText: '‹ Précédentes' }).isDisabled(), true);
  await session.scrollGridToEnd();
  assert.equal(await page.locator('.grid tbody tr').count(), 1000);
  assert.equal(await session.text('.grid thead th.col >> nth=0'), 'A');
  await session.screenshot('sheet-view');

  // While the next rows are read, the rows shown stay and the pager says what it reads.
  const firstRows = () =>
    page.$$eval('.grid tbody .rownum', (cells) => cells.slice(0, 3).map((c) => c.textContent));
  const pagerButtons = () =>
    page.$$eval('.pager button', (buttons) => buttons.map((button) => button.disabled));
  const reading = session.hold('cellules_onglet');
  await page.click('.pager button:has-text("Suivantes ›")');
  await reading.reached;
  await session.shows('.pager-text', 'Lecture des lignes 1 001 à 2 000…');
  assert.deepEqual(await firstRows(), ['1', '2', '3']);
  assert.deepEqual(await pagerButtons(), [true, true], 'neither button while the rows are read');
  assert.equal(await page.locator('#busy').isHidden(), true, 'no veil over the window');
  await shootBoth(session, 'sheet-reading-rows');
  reading.release();
  await session.shows('.pager-text', 'Lignes 1 001 à 2 000 sur 2 500');
  assert.deepEqual(session.callsOf('cellules_onglet').map((c) => c.args), [
    { onglet: 0, debut: 1001, fin: 2000 },
  ]);
  assert.deepEqual(await firstRows(), ['1', '1001', '1002']);
  assert.deepEqual(await pagerButtons(), [false, false]);
  assert.equal(await session.text('.grid tbody tr:nth-child(2) td'), 'Ligne 1001');

  await page.click('.pager button:has-text("Suivantes ›")');
  await session.shows('.pager-text', 'Lignes 2 001 à 2 500 sur 2 500');
  assert.equal(await page.locator('.pager button', { hasText: 'Suivantes ›' }).isDisabled(), true);
  // A page read already shows at once.
  await page.click('.pager button:has-text("‹ Précédentes")');
  assert.equal(await session.text('.pager-text'), 'Lignes 1 001 à 2 000 sur 2 500');
  assert.equal(session.callsOf('cellules_onglet').length, 2, 'a page of rows is read once');

  await page.click('.sheet-tab:has-text("Cachée")');
  assert.equal(
    await session.text('.textdoc .note'),
    'Onglet masqué dans Excel : il est analysé et traité comme les autres.',
  );
  assert.equal(await page.locator('.sheet-tab.on').textContent(), 'Cachéemasqué');
  assert.equal(await page.locator('.pager').count(), 0, 'no pager on a short sheet');
});

test('a CSV file: one block per line, each field a cell, the row filter', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  await session.open(hostFixture('clients.csv'));
  const second = await page.$$eval('.grid tbody tr:nth-child(2) td', (cells) =>
    cells.map((c) => [c.textContent, c.querySelectorAll('.hl').length]),
  );
  assert.deepEqual(second, [
    ['Inès Garrigou', 1],
    ['ines.garrigou@example.com', 1],
    ['06 39 98 77 40', 1],
  ]);
  assert.equal(await page.getAttribute('.grid tbody tr:nth-child(2) td:nth-child(3) .ct', 'data-off'), '14');
  assert.equal(await page.locator('.pager').count(), 0);
  await page.check('#rowFilter');
  assert.equal(await page.locator('.grid tbody tr').count(), 3, 'the header and two data rows');
  assert.equal(plain(await page.locator('#reliability').textContent()).includes('fichier CSV.'), true);
});

test('a detection on another sheet, clicked in the list, brings its sheet and flashes', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  await session.open(hostFixture('salaries.xlsx'));
  assert.equal(await page.locator('.sheet-tab.on').textContent(), 'Salariés4');
  const phones = page.locator('#groups .group[data-group="telephone"]');
  await phones.locator('.group-name').click();
  assert.equal(await phones.locator('.item .place').textContent(), 'cellule A2 (Contacts)');
  await phones.locator('.item .item-text').click();
  assert.equal(await page.locator('.sheet-tab.on').textContent(), 'Contacts1');
  assert.equal(await page.locator('.grid .hl.flash').textContent(), '06 39 98 30 11');
});
