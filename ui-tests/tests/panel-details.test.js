// Details of the review panel seen in use: long places, a new selection's group, the OCR
// warning of a scanned PDF.
'use strict';

const assert = require('node:assert/strict');
const { after, test } = require('node:test');
const { startSession, closeBrowser, plain } = require('../lib/session');
const { workbook, testFolder, writeFixture, hostFixture } = require('../lib/fixtures');
const { LONG_STEP_DEADLINE } = require('../lib/waits');

after(closeBrowser);

test('a long sheet name is cut in the list, with its full text as tooltip', async (t) => {
  const sheet = 'Relevé des contacts clients du second semestre';
  const file = writeFixture(
    testFolder(t),
    'contacts.xlsx',
    workbook([['Contact'], ['claire.bertrand@exemple.fr']], sheet),
  );
  const session = await startSession(t);
  const { page } = session;
  await session.open(file);
  await page.click('#groups .group[data-group="email"] .group-name');
  const row = page.locator('#groups .group[data-group="email"] .item');
  const place = row.locator('.place');
  assert.equal(await place.textContent(), `cellule A2 (${sheet})`);
  assert.equal(await place.getAttribute('title'), `cellule A2 (${sheet})`);
  const widths = await row.evaluate((item) => ({
    text: item.querySelector('.item-text').getBoundingClientRect().width,
    place: item.querySelector('.place').getBoundingClientRect().width,
    full: item.querySelector('.place').scrollWidth,
    height: item.getBoundingClientRect().height,
  }));
  assert.ok(widths.place < widths.full, 'the place is cut');
  assert.ok(widths.text > widths.place, `the address keeps its room: ${JSON.stringify(widths)}`);
  assert.ok(widths.height < 40, `the row stays one line: ${JSON.stringify(widths)}`);
  await session.screenshot('panel-long-place');
});

test('a scanned PDF says its reading by OCR once, in the reliability notice', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  await session.open(hostFixture('scan.pdf'), { timeout: LONG_STEP_DEADLINE });
  assert.match(
    await session.text('#reliability'),
    /^Fiabilité : à relire — 1 page scannée lue par OCR/,
  );
  assert.equal(await page.locator('#warnings').isHidden(), true);
  assert.equal(plain(await page.locator('#sidebar').innerText()).split('par OCR').length, 2);
  await session.screenshot('panel-scan');
});

test('a passage selected by hand shows at once in its unfolded group', async (t) => {
  const file = writeFixture(testFolder(t), 'projet.txt', 'Le projet Hirondelle avance bien.\n');
  const session = await startSession(t);
  const { page } = session;
  await session.open(file);
  await page.evaluate(() => {
    const element = document.querySelector('.textdoc [data-b="0"]');
    const text = element.firstChild;
    const range = document.createRange();
    range.setStart(text, 10);
    range.setEnd(text, 20);
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
    const box = range.getBoundingClientRect();
    element.dispatchEvent(
      new MouseEvent('mouseup', { bubbles: true, clientX: box.right, clientY: box.bottom }),
    );
  });
  await page.waitForSelector('.float-menu.chooser');
  const group = page.locator('#groups .group[data-group="manuel"]');
  assert.doesNotMatch(await group.getAttribute('class'), /\bclosed\b/);
  assert.equal(await group.locator('.item .item-text').first().isVisible(), true);
  assert.equal(await group.locator('.item .item-text').first().textContent(), 'Hirondelle');
  await page.keyboard.press('Escape');
});
