// A table that is not saved stays within reach: a cancelled or failed save brings back the
// result it was started from, after a single export, an export of several documents and a
// batch.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { sessionWith, exportWithTable } = require('../lib/outputs');
const { textPdf, writeFixture, testFolder, LETTER } = require('../lib/fixtures');
const { LONG_STEP_DEADLINE } = require('../lib/waits');

after(closeBrowser);

const idle = (page) => page.waitForSelector('#busy', { state: 'hidden' });
const buttons = (page) => page.locator('#modalActions button').allTextContents();
// The table's key derivation is made to be slow.
const DERIVING = { timeout: LONG_STEP_DEADLINE };

/** Presses `button` of the result and types `password` twice in the dialog it opens. */
async function askPassword(page, button, password) {
  await page.click(`#modalActions >> text=${button}`);
  await page.waitForSelector('#modalBody h2:text-is("Protéger la table de correspondance")');
  const fields = page.locator('#modalBody input[type=password]');
  const typed = () => fields.evaluateAll((inputs) => inputs.map((i) => i.value));
  await fields.nth(0).fill(password);
  await fields.nth(1).fill(password);
  assert.deepEqual(await typed(), [password, password]);
}

/**
 * Cancels an encrypted save of the table started by `button` in each way a user can, then
 * makes it fail: each time the result titled `title` comes back with the same buttons.
 */
async function cancelEncryptedSaves(session, button, title, failing) {
  const { page } = session;
  const kept = await buttons(page);
  const back = async (what) => {
    await page.waitForSelector(`#modalBody h2:text-is("${title}")`);
    assert.deepEqual(await buttons(page), kept, what);
  };
  await askPassword(page, button, 'mot-de-passe-1');
  await page.click('#modalActions >> text=Annuler');
  await back('after "Annuler" in the password dialog');

  const fill = () => askPassword(page, button, 'mot-de-passe-1');
  await fill();
  session.answerDialog('save', null);
  await page.click('#modalActions >> text=Continuer');
  await back('after the save dialog is cancelled');

  await fill();
  session.answerDialog('save', failing);
  await page.click('#modalActions >> text=Continuer');
  await page.waitForSelector('#modalBody h2:text-is("Enregistrement impossible")', DERIVING);
  await page.click('#modalActions >> text=Fermer');
  await back('after the save fails');
}

/** Saves the table for good from the result, and checks the file is written. */
async function saveEncrypted(session, button, table) {
  const { page } = session;
  await askPassword(page, button, 'mot-de-passe-2');
  session.answerDialog('save', table);
  await page.click('#modalActions >> text=Continuer');
  await page.waitForSelector(
    '#modalBody h2:text-is("Table de correspondance enregistrée")',
    DERIVING,
  );
  assert.ok(fs.statSync(table).size > 0);
  assert.ok(!fs.readFileSync(table).includes(Buffer.from('BERTRAND')), 'the table is encrypted');
}

test('a single export: the unsaved table is offered again after each cancelled save', async (t) => {
  const { docs, session, page } = await sessionWith(t, (docs) => [docs.text('lettre.txt')]);
  const output = path.join(docs.folder, 'lettre-pseudonymise.txt');
  // A folder where the table should go: the automatic saving fails, and so does a save there.
  const failing = path.join(docs.folder, 'lettre-pseudonymise-table.zptable');
  fs.mkdirSync(failing);
  await exportWithTable(session, output, 'premier-essai', {
    until: '#modalBody >> text=Nouveau fichier créé',
  });
  await idle(page);
  assert.match(await session.text('#modalBody .note'), /^La table de correspondance n'a pas pu/);

  const button = 'Enregistrer avec mot de passe…';
  await cancelEncryptedSaves(session, button, 'Nouveau fichier créé', failing);

  // A plain save that fails brings the result back too.
  session.answerDialog('message', 'Yes');
  session.answerDialog('save', failing);
  await page.click('#modalActions >> text=Sans mot de passe (CSV)…');
  await page.waitForSelector('#modalBody h2:text-is("Enregistrement impossible")');
  await page.click('#modalActions >> text=Fermer');
  await page.waitForSelector('#modalBody h2:text-is("Nouveau fichier créé")');
  await session.screenshot('table-save-single-back');

  await saveEncrypted(session, button, path.join(docs.folder, 'lettre-table.zptable'));
});

test('several documents with one table: a cancelled save keeps their result', async (t) => {
  const { docs, session, page } = await sessionWith(t, (docs) => [
    docs.text('lettre.txt'),
    docs.text('lettre (2).txt'),
  ]);
  await page.click('#modeSwitch [data-value=pseudonymiser]');
  await page.click('#btnExportAll');
  await page.click('#modalActions >> text=Continuer avec 2 documents');
  // The common table, which the dialog keeps out of sight, is the one saved from the result.
  await page.evaluate(() => {
    const common = document.querySelector('#modalBody input[value=commune]');
    common.checked = true;
    common.dispatchEvent(new Event('change', { bubbles: true }));
  });
  const out = path.join(docs.folder, 'lot');
  fs.mkdirSync(out);
  session.answerDialog('open', out);
  await page.click('#modalActions >> text=Choisir où enregistrer…');
  await page.waitForSelector('#modalBody >> text=Nouveaux fichiers créés');
  await idle(page);
  const stem = `${out}/export-${new Date().toISOString().slice(0, 10)}`;
  const failing = `${stem}-table.zptable`;
  fs.mkdirSync(failing);

  const button = 'Enregistrer avec mot de passe…';
  await cancelEncryptedSaves(session, button, 'Nouveaux fichiers créés', failing);
  await session.screenshot('table-save-several-back');
  await saveEncrypted(session, button, path.join(out, 'commune.zptable'));
});

test('a batch: a cancelled "Enregistrer la table chiffrée…" brings "Lot terminé" back', async (t) => {
  const folder = testFolder(t);
  writeFixture(folder, 'lettre.pdf', textPdf([LETTER]));
  const dest = path.join(folder, 'sortie');
  fs.mkdirSync(dest);
  const session = await startSession(t);
  const { page } = session;
  await page.evaluate(() => {
    document.getElementById('btnBatch').hidden = false;
  });
  await page.click('#btnBatch');
  await page.waitForSelector('#modalBody h2:text-is("Traitement par lot")');
  session.answerDialog('open', [path.join(folder, 'lettre.pdf')]);
  await session.answerOf('lister_lot', () => page.click('text=Ajouter des fichiers…'));
  await page.click('#modalBody [data-value=pseudonymiser]');
  session.answerDialog('open', dest);
  await page.click('text=Choisir…');
  await page.waitForFunction((d) => document.querySelector('.batch-row b')?.title === d, dest);
  await page.click('text=Traiter 1 document(s)');
  await page.waitForSelector('#modalBody h2:text-is("Lot terminé")', DERIVING);
  const failing = path.join(folder, 'occupe.zptable');
  fs.mkdirSync(failing);

  const button = 'Enregistrer la table chiffrée…';
  await cancelEncryptedSaves(session, button, 'Lot terminé', failing);
  await session.screenshot('table-save-batch-back');
  await saveEncrypted(session, button, path.join(folder, 'lot.zptable'));
});
