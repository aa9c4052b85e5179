// Sheets at the sizes users have: 20,000 rows, 40,000 detections, in a workbook and in a CSV
// file, and a CSV file of 20,000 people, 60,000 detections. Every row reaches the view
// through the pager alone, and the list reaches every row. A long document shows its first
// screen before the rest of its answer.
'use strict';

const assert = require('node:assert/strict');
const { after, test } = require('node:test');
const { startSession, closeBrowser, plain } = require('../lib/session');
const { testFolder, writeFixture } = require('../lib/fixtures');
const { LONG_STEP_DEADLINE } = require('../lib/waits');
const {
  longWorkbook,
  longCsv,
  peopleCsv,
  wideCsv,
  longPdf,
  personRow,
  namedRow,
} = require('../lib/big-fixtures');

after(closeBrowser);

const ROWS = 20000;
// A count as the page writes it, its groups of digits apart, read as session.text gives it.
const grouped = (n) => plain(n.toLocaleString('fr-FR'));
// Opening 15 MB of cells, and each step after it, takes the sanitized host a while.
const OPENING = { timeout: LONG_STEP_DEADLINE };

/** Unfolds the e-mail group and scrolls the panel until the row of `text` shows; clicks it. */
async function clickInList(page, text) {
  const group = page.locator('#groups .group[data-group="email"]');
  await group.locator('.group-name').click();
  await page.waitForFunction(
    (wanted) => {
      const panel = document.getElementById('sidebar');
      panel.scrollTop = panel.scrollHeight;
      return [...document.querySelectorAll('#groups .item-text')].some(
        (row) => row.textContent === wanted,
      );
    },
    text,
    { polling: 50, timeout: LONG_STEP_DEADLINE },
  );
  await group.locator('.item-text', { hasText: text }).click();
}

/** The texts of the grid's row numbers, from the first to the last drawn. */
const rowNumbers = (page) =>
  page.$$eval('.grid tbody .rownum', (cells) => cells.map((cell) => cell.textContent));

const outsideHeadings = (page) =>
  page.$$eval('.textdoc .outside .block-label', (heads) => heads.map((head) => head.textContent));

for (const kind of ['xlsx', 'csv']) {
  test(`a ${kind} file of 20,000 rows: each row once, by the pager, up to the last`, async (t) => {
    const folder = testFolder(t);
    const file = writeFixture(
      folder,
      `clients.${kind}`,
      kind === 'xlsx' ? longWorkbook(ROWS) : longCsv(ROWS),
    );
    const session = await startSession(t);
    const { page } = session;
    page.setDefaultTimeout(LONG_STEP_DEADLINE);
    await session.open(file, OPENING);
    assert.equal(await page.evaluate(() => state.analysis.detections.length), 2 * ROWS);

    // Page 1: its thousand rows, and nothing of the later rows anywhere else.
    assert.equal(await session.text('.pager-text'), 'Lignes 1 à 1 000 sur 20 001');
    await session.scrollGridToEnd();
    const first = await rowNumbers(page);
    assert.equal(first.length, 1000);
    assert.equal(first.at(-1), '1000');
    // Beside the grid only what no row holds: the workbook's sheet names.
    const outside = kind === 'xlsx' ? ['Noms des onglets'] : [];
    assert.deepEqual(await outsideHeadings(page), outside);
    const later = personRow(1500)[1];
    assert.equal(
      await page.locator('.textdoc', { hasText: later }).count(),
      0,
      'a row of a later page is not shown on the first',
    );
    const count = await page.locator('.sheet-tab .count').textContent();
    assert.equal(count, '40\u202f000', 'the sheet counts all its rows, read or not');
    await session.screenshot(`long-${kind}-first-page`);

    // The next page, read through the host, shows the header row then rows 1,001 to 2,000.
    await page.click('.pager button:has-text("Suivantes ›")');
    await session.shows('.pager-text', 'Lignes 1 001 à 2 000 sur 20 001');
    assert.deepEqual((await rowNumbers(page)).slice(0, 3), ['1', '1001', '1002']);
    assert.equal(
      await page.locator('.grid .hl', { hasText: personRow(1000)[1] }).count(),
      1,
      'the address of row 1,001 is highlighted in its cell',
    );

    // A click in the list on the address of the last row pages there and flashes it.
    const last = personRow(ROWS)[1];
    await clickInList(page, last);
    await page.waitForFunction(() =>
      document.querySelector('.pager-text')?.textContent.replace(/\s/g, ' ').includes('20 001 à'),
    );
    assert.equal(await session.text('.pager-text'), 'Lignes 20 001 à 20 001 sur 20 001');
    const next = page.locator('.pager button', { hasText: 'Suivantes ›' });
    assert.equal(await next.isDisabled(), true);
    await page.waitForSelector('.grid .hl.flash');
    assert.equal(plain(await page.locator('.grid .hl.flash').textContent()), last);
    assert.equal((await rowNumbers(page)).at(-1), '20001');
    assert.deepEqual(await outsideHeadings(page), outside);
    await session.screenshot(`long-${kind}-last-row`);

    // Unticked from the grid, the address's row in the list follows.
    await page.click('.grid .hl.flash');
    assert.match(
      await page.locator('#groups .item', { hasText: last }).getAttribute('class'),
      /\boff\b/,
    );
    assert.equal(await session.text('#summary .stat b'), grouped(2 * ROWS - 1));
  });
}

test('the e-mail group of a CSV file of 20,000 people: its addresses, their cells, a tick from the list', async (t) => {
  const folder = testFolder(t);
  const file = writeFixture(folder, 'personnes.csv', peopleCsv(ROWS));
  const session = await startSession(t);
  const { page } = session;
  page.setDefaultTimeout(LONG_STEP_DEADLINE);
  await session.open(file, OPENING);
  assert.equal(await page.evaluate(() => state.analysis.detections.length), 3 * ROWS);

  const emails = '#groups .group[data-group="email"]';
  const group = page.locator(emails);
  assert.equal(await session.text(`${emails} .group-name`), 'Adresse e-mail');
  assert.equal(await session.text(`${emails} .group-count`), '20 000/20 000');
  await group.locator('.group-name').click();
  const firstRows = await group.locator('.item').evaluateAll((rows) =>
    rows
      .slice(0, 2)
      .map((row) => [row.querySelector('.item-text').textContent, row.querySelector('.place').textContent]),
  );
  assert.deepEqual(firstRows, [
    [namedRow(1)[1], 'cellule B2'],
    [namedRow(2)[1], 'cellule B3'],
  ]);
  await session.screenshot('long-people-csv-emails');

  // Unticked in the list, the address's highlight in the grid and the counts follow.
  await group.locator('.item').first().locator('input').click();
  assert.equal(await session.text(`${emails} .group-count`), '19 999/20 000');
  assert.equal(await session.text('#summary .stat b'), grouped(3 * ROWS - 1));
  const highlight = page.locator('.grid .hl', { hasText: namedRow(1)[1] });
  assert.doesNotMatch(await highlight.getAttribute('class'), /\bon\b/);

  // A click on a later address of the list shows it in the grid.
  await group.locator('.item-text', { hasText: namedRow(3)[1] }).click();
  await page.waitForSelector('.grid .hl.flash');
  assert.equal(plain(await page.locator('.grid .hl.flash').textContent()), namedRow(3)[1]);
});

test('a six-column sheet of 20,000 rows keeps its pager in view at both window sizes', async (t) => {
  const folder = testFolder(t);
  const file = writeFixture(folder, 'dossiers.csv', wideCsv(ROWS));
  const session = await startSession(t);
  const { page } = session;
  page.setDefaultTimeout(LONG_STEP_DEADLINE);
  await session.open(file, OPENING);
  const viewer = page.locator('#viewer');
  const grid = await page.locator('.grid').boundingBox();
  assert.ok(grid.width > (await viewer.boundingBox()).width, 'the sheet is wider than the viewer');

  /** Whether the element lies whole inside the viewer's visible part and the window. */
  const inView = async (locator) => {
    const box = await locator.boundingBox();
    const shown = await viewer.boundingBox();
    const { width, height } = page.viewportSize();
    return (
      box.x >= shown.x &&
      box.x + box.width <= Math.min(shown.x + shown.width, width) &&
      box.y >= shown.y &&
      box.y + box.height <= Math.min(shown.y + shown.height, height)
    );
  };
  const pagerText = page.locator('.pager-text');
  const next = page.locator('.pager button', { hasText: 'Suivantes ›' });
  for (const [width, height] of [
    [1320, 860],
    [980, 620],
  ]) {
    await page.setViewportSize({ width, height });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    assert.equal(await session.text('.pager-text'), 'Lignes 1 à 1 000 sur 20 001');
    assert.equal(await inView(pagerText), true, `the pager's text in view at ${width} × ${height}`);
    assert.equal(await inView(next), true, `"Suivantes ›" in view at ${width} × ${height}`);
    await session.screenshot(`wide-sheet-${width}`);
    // Scrolled to the sheet's last column, the bar stays where it was.
    await viewer.evaluate((element) => {
      element.scrollLeft = element.scrollWidth;
    });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    assert.equal(await inView(next), true, `"Suivantes ›" in view scrolled right at ${width}`);
    await session.screenshot(`wide-sheet-${width}-right`);
    await viewer.evaluate((element) => {
      element.scrollLeft = 0;
    });
  }
  await next.click();
  await session.shows('.pager-text', 'Lignes 1 001 à 2 000 sur 20 001');
});

/** Waits until the thumbnail column holds every page and those in its view show a picture. */
function thumbnailsInView(session, pages) {
  return session.until(
    'the thumbnails in view with their pictures',
    () =>
      session.page.evaluate(() => {
        const column = document.getElementById('thumbs');
        const view = column.getBoundingClientRect();
        const thumbs = [...column.querySelectorAll('.thumb')];
        const inView = thumbs.filter((thumb) => {
          const box = thumb.getBoundingClientRect();
          return box.bottom > view.top && box.top < view.bottom;
        });
        const pictured = inView.filter((thumb) => {
          const image = thumb.querySelector('img');
          return !image.hidden && image.complete && image.naturalWidth > 0;
        });
        return {
          thumbs: thumbs.length,
          inView: inView.length > 0,
          pictured: pictured.length === inView.length,
        };
      }),
    { thumbs: pages, inView: true, pictured: true },
  );
}

for (const { name, content, detections, first } of [
  { name: 'gens.csv', content: () => peopleCsv(5000), detections: 15000, first: '.grid .hl' },
  { name: 'long.pdf', content: () => longPdf(40), detections: 3200, first: '.page .zone' },
]) {
  test(`${name}: its first screen shows before the rest of its answer, the list and counts after`, async (t) => {
    const file = writeFixture(testFolder(t), name, content());
    const session = await startSession(t);
    const { page } = session;
    page.setDefaultTimeout(LONG_STEP_DEADLINE);
    const rest = session.holdRest('ouvrir_document');
    session.answerDialog('open', [file]);
    await page.click('#btnOpen2');
    await rest.reached;
    await page.waitForSelector(first);
    await page.waitForSelector('#busy.unseen');
    await session.screenshot(`first-screen-${name}`);

    // The document shows with its marks, the pointer held off until the rest is drawn.
    const exportButton = await page.locator('#btnExport').boundingBox();
    const over = await page.evaluate(
      ([x, y]) => document.elementFromPoint(x, y)?.id,
      [exportButton.x + exportButton.width / 2, exportButton.y + exportButton.height / 2],
    );
    assert.equal(over, 'busy');
    assert.equal(await page.locator('#btnExport').isDisabled(), true);
    assert.equal(await page.locator('#groups .group').count(), 0, 'no list yet');
    assert.equal(await page.locator('#summary .stat').count(), 0, 'no counts yet');
    assert.equal(await session.text('#tabStrip .tab .count'), '');
    assert.equal(await page.evaluate(() => openingUnderWay()), true);

    rest.release();
    await session.idle();
    assert.equal(await page.evaluate(() => state.analysis.detections.length), detections);
    assert.equal(await session.text('#summary .stat b'), grouped(detections));
    assert.equal(await session.text('#tabStrip .tab .count'), grouped(detections));
    assert.ok((await page.locator('#groups .group').count()) > 0);
    assert.equal(await page.locator('#btnExport').isDisabled(), false);
    if (name.endsWith('.csv'))
      assert.equal(await session.text('.sheet-tab .count'), grouped(detections));
    else await thumbnailsInView(session, 40);
  });
}
