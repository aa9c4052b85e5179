// A typed name that also labels a lone surname elsewhere in the document: the tables say
// that the label stands for several spellings, and the restore names it with the pages
// where its longest spelling went back, in place of the other.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { workFolder, exportWithTable, pdfText, settleUntil } = require('../lib/outputs');
const { shootBoth } = require('../lib/sizes');

after(closeBrowser);

const TAG_TITLE =
  'À la restauration, cette étiquette redeviendra partout « Claire Fontaine », la plus longue.';
const NOTE =
  "Une étiquette marquée « plusieurs écritures » remplace des écritures différentes d'une même information. À la restauration, elle redevient partout la plus longue : relisez ces endroits.";
const MERGED =
  '[PERSONNE_1] remplaçait « Claire Fontaine » et « Fontaine » : « Claire Fontaine », la plus longue, a été remise partout.';

/** The label cells of the shown correspondence table: label, tag, tag's tooltip. */
const labelCells = (page) =>
  page.$$eval('#modalBody .corr tbody tr td:first-child', (cells) =>
    cells.map((cell) => [
      cell.querySelector('b').textContent,
      cell.querySelector('.tag')?.textContent ?? null,
      cell.querySelector('.tag')?.title ?? null,
    ]),
  );

test('a label of several spellings is marked before the export and named, with its pages, by the restore', async (t) => {
  const docs = workFolder(t);
  const source = docs.pdf('lettre-remboursement.pdf', [
    ['Madame Claire Fontaine', 'Objet : remboursement des frais'],
    ['Votre dossier est complet.', 'mon fils Lucas Fontaine est inscrit.'],
  ]);
  const session = await startSession(t);
  const { page } = session;
  await session.open(source);
  await page.fill('#termInput', 'Claire Fontaine');
  await page.selectOption('#termCat', 'personne');
  await page.click('#termForm button[type=submit]');
  await page.waitForFunction(() =>
    state.analysis.detections.some((d) => d.text === 'Fontaine' && d.page === 1),
  );
  await session.idle();

  // Before the export: the table marks the label and says what restoring will write.
  await page.click('#modeSwitch [data-value=pseudonymiser]');
  await page.click('#btnTable');
  await page.waitForSelector('#modalBody .corr');
  const preview = await labelCells(page);
  assert.deepEqual(preview[0], ['[PERSONNE_1]', 'plusieurs écritures', TAG_TITLE]);
  assert.ok(preview.slice(1).every(([, tag]) => tag === null), JSON.stringify(preview));
  assert.deepEqual(
    await page.$$eval('#modalBody .corr tbody tr:first-child td:nth-child(2) div', (lines) =>
      lines.map((line) => line.textContent),
    ),
    ['Claire Fontaine', 'Fontaine'],
  );
  await session.shows('#modalBody p.note', NOTE);
  await shootBoth(session, 'spellings-table-preview');
  await page.click('#modalActions >> text=Fermer');

  // The export's result shows the same table, marked the same way.
  const output = path.join(docs.folder, 'lettre-remboursement-pseudonymise.pdf');
  const password = 'mot-de-passe-sûr';
  await exportWithTable(session, output, password);
  const result = await labelCells(page);
  assert.deepEqual(result[0], ['[PERSONNE_1]', 'plusieurs écritures', TAG_TITLE]);
  await session.shows('#modalBody p.note', NOTE);
  await shootBoth(session, 'spellings-export-result');
  await page.click('#modalActions >> text=Fermer');

  // The restore writes the longest spelling, as stored tables expect, and says where.
  session.answerDialog('open', output);
  await page.click('#btnRestore');
  await page.click('#modalBody >> text=Choisir le document…');
  await page.waitForSelector('.rs-found');
  await page.fill('.rs-pw input', password);
  await page.click('#modalActions >> text=Retrouver les informations');
  await page.waitForSelector('.rs-result .badge');
  await session.idle();
  const restored = path.join(docs.folder, 'lettre-remboursement-restaure.pdf');
  const replaced = await page.evaluate(() => document.querySelector('.rs-result p').textContent);
  assert.match(
    replaced,
    /^C'est fait lettre-remboursement-restaure\.pdf — \d+ étiquette\(s\) remplacée\(s\)\.$/,
  );
  await session.shows('.rs-result .note.merged', `${MERGED} À relire : p. 1, p. 2.`);
  assert.match(pdfText(restored), /mon fils Lucas Claire Fontaine est inscrit\./);
  assert.ok(fs.existsSync(source), 'the source stays');
  await shootBoth(session, 'spellings-restored-document');

  // A pasted text: the label is named, with no place but the text shown under it.
  await page.click('#modalActions >> text=Retour');
  await page.click('#modalBody >> text=Coller un texte…');
  await page.fill(
    '#modalBody textarea',
    'Bonjour [PERSONNE_1], et merci pour mon fils Lucas [PERSONNE_1].',
  );
  await page.click('#modalActions >> text=Retrouver les informations');
  await page.waitForSelector('.rs-result .badge');
  await session.idle();
  await session.shows('.rs-result .note.merged', MERGED);
  assert.equal(
    await page.inputValue('.rs-result textarea'),
    'Bonjour Claire Fontaine, et merci pour mon fils Lucas Claire Fontaine.',
  );
  await shootBoth(session, 'spellings-restored-text');
  await page.click('#modalActions >> text=Fermer');
  await settleUntil(session, () => session.callsOf('fermer_table').length === 1);
});
