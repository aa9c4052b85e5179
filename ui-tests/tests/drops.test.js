// Files dropped on the window, as the shell hands them over through the host.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { textPdf, writeFixture, LETTER } = require('../lib/fixtures');

after(closeBrowser);

function folderFor(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-drop-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

test('dragging over the window lights the home card up until the files leave', async (t) => {
  const session = await startSession(t);
  const lit = () =>
    session.page.locator('#drop').evaluate((card) => card.classList.contains('over'));
  await session.emit('drag-enter', { paths: [] });
  assert.equal(await lit(), true);
  await session.emit('drag-leave', {});
  assert.equal(await lit(), false);
});

const REFUSALS = [
  {
    name: 'a file of an unknown kind',
    paths: (folder) => [writeFixture(folder, 'notes.xyz', 'x')],
    title: 'Fichier non pris en charge',
    text:
      'Zephane ne sait pas ouvrir ce fichier. Il accepte les PDF, Word, Excel, PowerPoint, les fichiers texte et ' +
      'les images (PNG, JPEG, TIFF…).',
  },
  {
    name: 'a folder',
    paths: (folder) => {
      fs.mkdirSync(path.join(folder, 'Dossier client'));
      return [path.join(folder, 'Dossier client'), writeFixture(folder, 'notes.xyz', 'x')];
    },
    title: 'Dossier',
    text:
      'On ne peut pas encore ouvrir un dossier entier. Glissez plutôt les fichiers eux-mêmes, ou cliquez sur ' +
      '« Ouvrir des documents… ».',
  },
];

for (const refusal of REFUSALS) {
  test(`dropping ${refusal.name} explains what can be opened`, async (t) => {
    const session = await startSession(t);
    const { page } = session;
    await session.drop(refusal.paths(folderFor(t)));
    await page.waitForSelector('#modal:not([hidden])');
    assert.equal(await session.text('#modalBody h2'), refusal.title);
    assert.equal(await session.text('.error-text'), refusal.text);
    assert.equal(
      await page.locator('#drop').evaluate((card) => card.classList.contains('over')),
      false,
    );
    assert.deepEqual(session.callsOf('ouvrir_document'), []);
  });
}

test('dropping a folder with a PDF opens the PDF and says nothing of the folder', async (t) => {
  const folder = folderFor(t);
  fs.mkdirSync(path.join(folder, 'Archives'));
  const pdf = writeFixture(folder, 'Bail.PDF', textPdf([LETTER]));
  const session = await startSession(t);
  const { page } = session;
  await session.drop([path.join(folder, 'Archives'), pdf]);
  await page.waitForFunction(
    () => state.tabs.length === 1 && document.getElementById('busy').hidden,
  );
  assert.equal(await session.text('#docName'), 'Bail.PDF');
  assert.equal(await page.locator('#modal').isHidden(), true);
  assert.deepEqual(
    session.callsOf('ouvrir_document').map((call) => call.args.path),
    [pdf],
  );
});
