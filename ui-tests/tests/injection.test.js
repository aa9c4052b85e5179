// Names and texts of documents are shown as text wherever they appear, and never run.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { writeFixture } = require('../lib/fixtures');

after(closeBrowser);

const HOSTILE = `<img src=x onerror=window.pwned=1>"&'<b>`;

test('a hostile document name and text show as text in the tab, the title, toasts and dialogs', async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-hostile-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const name = `${HOSTILE}.txt`;
  const file = writeFixture(
    folder,
    name,
    `Madame Claire BERTRAND ${HOSTILE}\nSigné ${HOSTILE} & fils\n`,
  );
  const refused = writeFixture(folder, `${HOSTILE}.doc`, 'x');
  const session = await startSession(t);
  const { page } = session;
  const markup = () =>
    page.evaluate(() => ({
      images: document.querySelectorAll('img').length,
      handlers: document.querySelectorAll('[onerror]').length,
      bold: document.querySelectorAll('#tabs b, #topbar b:not(.brand b), #toast b, #modal b')
        .length,
      pwned: 'pwned' in window,
    }));
  const clean = { images: 1, handlers: 0, bold: 0, pwned: false };

  await session.open(file);
  session.answerDialog('open', [file]);
  assert.equal(
    await session.toastOf(() => page.click('#tabAdd')),
    `« ${name} » est déjà ouvert.`,
  );
  assert.equal(await session.text('#docName'), name);
  assert.equal(await session.text('#tabStrip .tab .name'), name);
  assert.equal(await page.getAttribute('#tabStrip .tab', 'title'), `${file}\nPrêt`);
  assert.equal(
    await page.evaluate(() => JSON.stringify(state.analysis).includes('<img')),
    true,
    'the text reached the page',
  );
  assert.deepEqual(await markup(), clean);

  session.answerDialog('open', [refused]);
  await page.click('#tabAdd');
  await page.waitForSelector('#modal:not([hidden])');
  assert.equal(await session.text('#modalBody h2'), "Impossible d'ouvrir ce document");
  assert.deepEqual(await markup(), clean);
  await page.click('text=Fermer');

  await page.evaluate(() => {
    state.analysis.detections.push({ ...state.analysis.detections[0], category: 'zone', id: 'm1' });
  });
  session.answerDialog('message', 'No');
  const asked = await session.dialogOf('message', () => page.click('#tabStrip .tab .close'));
  assert.equal(
    asked.message,
    `Fermer « ${name} » ? Les sélections faites à la main seront perdues.`,
  );
  await session.settle();
  assert.deepEqual(await markup(), clean);
});
