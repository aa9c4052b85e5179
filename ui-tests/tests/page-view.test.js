// The page view of PDF documents: thumbnails, zoom, page images and the marks over them.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { textPdf, writeFixture, hostFixture, LETTER } = require('../lib/fixtures');

after(closeBrowser);

async function openFile(session, file) {
  session.answerDialog('open', [file]);
  await session.page.click(session.page.locator('#btnOpen2').isVisible() ? '#btnOpen2' : '#tabAdd');
  await session.page.waitForFunction(
    (name) => state.doc?.name === name && document.getElementById('busy').hidden,
    path.basename(file),
  );
  await session.settle();
}

/** Sets the window so that the viewer is `width` pixels wide inside. */
async function viewerWidth(page, width) {
  const inner = await page.evaluate(() => document.getElementById('viewer').clientWidth);
  const size = page.viewportSize();
  await page.setViewportSize({ width: size.width + width - inner, height: size.height });
  await page.waitForFunction((w) => document.getElementById('viewer').clientWidth === w, width);
}

const stats = (page) =>
  page.$$eval('#summary .stat', (tiles) =>
    tiles.map((tile) => [tile.querySelector('b').textContent, tile.querySelector('span').textContent]),
  );

test('a text PDF shows its zoom bar, summary and a high reliability', async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-pv-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const pdf = writeFixture(folder, 'Lettre.pdf', textPdf([LETTER]));
  const session = await startSession(t);
  const { page } = session;
  await openFile(session, pdf);

  assert.equal(await page.locator('#zoombar').isVisible(), true);
  assert.equal(await page.locator('#thumbs').isHidden(), true, 'no thumbnails for one page');
  const count = await page.evaluate(() => state.analysis.detections.length);
  const ticked = await page.evaluate(() => state.analysis.detections.filter((d) => isOn(d)).length);
  assert.ok(count >= 3);
  assert.deepEqual(await stats(page), [
    [String(ticked), 'à masquer'],
    [String(count), 'éléments détectés'],
    ['●', 'Hors ligne'],
  ]);
  assert.equal(
    await session.text('#reliability'),
    'Fiabilité : élevée — document texte, chaque caractère est connu.',
  );
  assert.equal(await page.getAttribute('#reliability', 'class'), 'high');
  assert.equal(await session.text('#reliability b'), 'Fiabilité : élevée');
  assert.equal(await session.text('.page-label'), 'Page 1 / 1');
  await page.waitForSelector('.page img:not([hidden])');
  assert.match(await page.getAttribute('.page img', 'src'), /^data:image\/png;base64,/);
});

test('three pages: thumbnails, labels, zoom steps, marks that follow and a click that unticks', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  await openFile(session, hostFixture('trois-pages.pdf'));
  await viewerWidth(page, 1000);
  await session.settle();

  assert.equal(await page.locator('#thumbs').isVisible(), true);
  assert.equal(await page.locator('#thumbs .thumb').count(), 3);
  assert.deepEqual(
    await page.$$eval('.page-label', (labels) => labels.map((l) => l.textContent)),
    ['Page 1 / 3', 'Page 2 / 3', 'Page 3 / 3'],
  );
  assert.equal(await session.text('#zoomVal'), 'Ajusté (111 %)');
  assert.equal(await page.locator('#zoomFit.active').count(), 1);
  assert.equal(
    await page.getAttribute('#thumbs .thumb[data-page="0"]', 'title'),
    'Page 1 — 1 élément(s) à traiter',
  );
  assert.equal(await page.locator('#thumbs .thumb.current').getAttribute('data-page'), '0');

  const markBox = async () => {
    const [mark, pageBox] = await Promise.all([
      page.locator('.page[data-page="0"] .zone').boundingBox(),
      page.locator('.page[data-page="0"]').boundingBox(),
    ]);
    return { x: (mark.x - pageBox.x) / pageBox.width, w: mark.width / pageBox.width, pw: pageBox.width };
  };
  const fitted = await markBox();
  assert.equal(Math.round(fitted.pw), Math.round(860 * (952 / 860)));
  await page.click('#zoomIn');
  assert.equal(await session.text('#zoomVal'), '125 %');
  assert.equal(await page.locator('#zoomFit.active').count(), 0);
  const zoomed = await markBox();
  assert.equal(Math.round(zoomed.pw), 1075);
  assert.ok(Math.abs(zoomed.x - fitted.x) < 0.002 && Math.abs(zoomed.w - fitted.w) < 0.002);
  await page.click('#zoomOut');
  assert.equal(await session.text('#zoomVal'), '100 %');
  await page.keyboard.press('Control+0');
  assert.equal(await session.text('#zoomVal'), 'Ajusté (111 %)');
  await page.keyboard.press('Control+=');
  assert.equal(await session.text('#zoomVal'), '125 %');
  // Ctrl and the wheel: one step once the total passes 40.
  await page.hover('#viewer');
  await page.keyboard.down('Control');
  for (let i = 0; i < 4; i++) await page.mouse.wheel(0, 10);
  assert.equal(await session.text('#zoomVal'), '125 %');
  await page.mouse.wheel(0, 10);
  await page.keyboard.up('Control');
  assert.equal(await session.text('#zoomVal'), '100 %');

  // Each image asked once per page and width: pages in steps of 400, thumbnails at 220.
  await page.evaluate(() => {
    const viewer = document.getElementById('viewer');
    viewer.scrollTop = viewer.scrollHeight;
  });
  await page.waitForFunction(
    () => document.querySelectorAll('#thumbs .thumb.current[data-page="2"]').length === 1,
  );
  await session.settle();
  const renders = session.callsOf('rendu_page').map(({ args }) => `${args.page}@${args.largeur}`);
  assert.equal(new Set(renders).size, renders.length, `no width asked twice: ${renders}`);
  for (const width of session.callsOf('rendu_page').map(({ args }) => args.largeur)) {
    assert.ok(width === 220 || (width % 400 === 0 && width <= 2400), `width ${width}`);
  }
  for (const index of [0, 1, 2]) assert.ok(renders.includes(`${index}@220`), `thumbnail ${index}`);
  assert.ok(renders.includes('0@1200'), renders.join(' '));
  assert.ok(!renders.some((r) => r.endsWith('@1600')), 'zooming out and back asks nothing new');
  // Beyond the widest image asked, a wider one is asked: 150 % of 860 is 1,290 pixels.
  await page.click('#zoomIn');
  await page.click('#zoomIn');
  assert.equal(await session.text('#zoomVal'), '150 %');
  await session.settle();
  assert.ok(session.callsOf('rendu_page').some(({ args }) => args.largeur === 1600));

  // A click on the mark of page 1 unticks its detection in the list, the tiles and the tab.
  await page.click('#zoomFit');
  await page.click('#thumbs .thumb[data-page="0"]');
  const before = await stats(page);
  await page.click('.page[data-page="0"] .zone');
  assert.equal(await page.locator('.page[data-page="0"] .zone.on').count(), 0);
  const afterClick = await stats(page);
  assert.equal(Number(afterClick[0][0]), Number(before[0][0]) - 1);
  assert.equal(await session.text('#tabStrip .tab .count'), afterClick[0][0]);
  await page.click('#groups .group[data-group="personne"] .group-head .group-name');
  assert.equal(await page.locator('#groups .group[data-group="personne"] .item.off').count(), 1);
  assert.equal(
    await page.getAttribute('#thumbs .thumb[data-page="0"]', 'title'),
    'Page 1 — 0 élément(s) à traiter',
  );
  assert.match(
    await page.getAttribute('.page[data-page="0"] .zone', 'title'),
    /^Nom de personne — Odile Ferrand\n.+\n\(cliquer pour masquer\)$/,
  );
  await session.screenshot('page-view');
});
