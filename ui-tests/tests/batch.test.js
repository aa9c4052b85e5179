// The folder batch window, reached with its hidden button shown by the test: the set-up, the
// run with its progress lines, a stop, the result, the shared table and the CSV report.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { textPdf, writeFixture, LETTER } = require('../lib/fixtures');
const { LONG_STEP_DEADLINE } = require('../lib/waits');

after(closeBrowser);

const SEP = '\u001f';
const REPORT_HEADER =
  '\ufeffFichier;Résultat;Données détectées;Données traitées;Fichier produit;Message\r\n';

function tempFolder(t, prefix) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// Pages enough for the first letter to be under way when "Arrêter" is pressed at once after
// the run starts: an optimised host takes a second over them, a sanitized one several.
const LONG_LETTER_PAGES = 2000;

/** Five letters; the first is long enough to be still in progress when "Arrêter" is pressed. */
function fiveLetters(folder) {
  const long = Array.from({ length: LONG_LETTER_PAGES }, () => LETTER);
  writeFixture(folder, '1-long.pdf', textPdf(long));
  for (const n of [2, 3, 4, 5]) writeFixture(folder, `${n}-lettre.pdf`, textPdf([LETTER]));
}

async function openBatch(session) {
  await session.page.evaluate(() => {
    document.getElementById('btnBatch').hidden = false;
  });
  await session.page.click('#btnBatch');
  await session.page.waitForSelector('#modalBody h2:text-is("Traitement par lot")');
}

const lineTexts = (page) =>
  page.$$eval('#modalBody .batch-file', (lines) => lines.map((line) => line.textContent));

test('a batch of five is set up, stopped after the first, and its table and report saved', async (t) => {
  const folder = tempFolder(t, 'zephane-lot-');
  fiveLetters(folder);
  const saved = tempFolder(t, 'zephane-lot-saved-');
  const session = await startSession(t);
  const { page } = session;
  await openBatch(session);
  assert.equal(await session.text('.batch-count'), '0 document(s)');
  assert.equal(
    await session.text('#modalBody p.hint'),
    'Aucun document. Ajoutez des fichiers ou un dossier (PDF, Word, Excel, PowerPoint, texte, images).',
  );
  assert.equal(
    await session.text('#modalBody h2 + p'),
    'Chaque document est traité avec les réglages par défaut : catégories cochées ' +
      "d'office (les dates ne le sont pas) et termes ci-dessous. Chaque fichier produit est " +
      "vérifié ; un fichier qui contient encore une donnée n'est pas écrit.",
  );
  assert.deepEqual(
    await page.$$eval('#modalActions button', (buttons) => buttons.map((b) => b.textContent)),
    ['Annuler', 'Traiter 0 document(s)'],
  );
  assert.equal(
    await session.toastOf(() => page.click('text=Traiter 0 document(s)')),
    'Ajoutez au moins un document.',
  );

  await page.fill('#batchTerms', 'Société : ACME Conseil\nClient : Durand\nLieu:Paris');
  const addFolder = () =>
    session.answerOf('lister_lot', () => page.click('text=Ajouter un dossier…'));
  session.answerDialog('open', folder);
  await addFolder();
  await page.waitForSelector('text=Traiter 5 document(s)');
  // The same folder again leaves each file once.
  session.answerDialog('open', folder);
  await addFolder();
  assert.deepEqual(await lineTexts(page), [
    '· 1-long.pdf PDF',
    '· 2-lettre.pdf PDF',
    '· 3-lettre.pdf PDF',
    '· 4-lettre.pdf PDF',
    '· 5-lettre.pdf PDF',
  ]);
  assert.equal(await session.text('.batch-count'), '5 document(s)');
  const typed = 'Société : ACME Conseil\nClient : Durand\nLieu:Paris';
  assert.equal(await page.inputValue('#batchTerms'), typed, 'the typed terms survive');
  assert.equal(await page.getAttribute('.batch-row b', 'title'), folder);
  assert.equal(
    await session.text('#modalBody p.hint'),
    'Métier : reconnu automatiquement pour chaque document — se change dans le panneau de gauche.',
  );
  assert.equal(await session.text('.batch-row .hint'), 'Données remplacées par des blocs noirs.');
  await page.click('#modalBody .segmented button:text-is("Pseudonymiser")');
  assert.equal(
    await session.text('.batch-row .hint'),
    'Une même personne garde le même pseudonyme dans tous les documents ; une seule table pour le lot.',
  );

  const run = session.hold('lancer_lot');
  await page.click('text=Traiter 5 document(s)');
  await run.reached;
  assert.equal(await session.text('#modalBody h2'), 'Traitement en cours…');
  assert.equal(await session.text('#modalBody .batch-count'), '0 / 5');
  assert.equal(
    await session.text('#modalBody p.hint'),
    'Les scans et les images sont lus par OCR : comptez quelques secondes par page.',
  );
  await session.screenshot('batch-progress');
  run.release();
  assert.equal(
    await session.toastOf(() => page.click('#modalActions >> text=Arrêter')),
    'Arrêt après le document en cours…',
  );
  await session.shows('#modalBody h2', 'Lot terminé', { timeout: LONG_STEP_DEADLINE });

  const [call] = session.callsOf('lancer_lot');
  assert.equal(call.args.fichiers.length, 5);
  assert.equal(call.args.dossier, folder);
  assert.equal(call.args.mode, 'pseudonymiser');
  assert.deepEqual(call.args.termes.slice(0, 3), [
    `societe${SEP}ACME Conseil`,
    'Client : Durand',
    'Lieu:Paris',
  ]);
  assert.deepEqual(
    await page.$$eval('#modalBody .badge', (badges) => badges.map((b) => b.textContent)),
    ['1 produit(s) et vérifié(s)', '4 annulé(s)'],
    'the stop reached the host while the first letter was treated',
  );
  const lines = await lineTexts(page);
  assert.match(lines[0], /^✓ 1-long\.pdf → 1-long.*\.pdf Vérifié/);
  for (const line of lines.slice(1)) {
    assert.match(line, /^– \d-lettre\.pdf Annulé Lot interrompu\.$/);
  }
  assert.match(
    await session.text('#modalBody .note'),
    /^Une table de correspondance commune aux 1 document\(s\) a été préparée \(\d+ pseudonyme\(s\)\)\. Enregistrez-la chiffrée pour pouvoir restaurer plus tard ; elle n'est pas conservée après la fermeture de l'app\.$/,
  );
  await session.screenshot('batch-result');

  const report = path.join(saved, 'rapport.csv');
  const stem = `${folder}/lot-${new Date().toISOString().slice(0, 10)}`;
  session.answerDialog('save', report);
  const reported = await session.toastOf(async () => {
    assert.deepEqual(await session.dialogOf('save', () => page.click('text=Rapport (CSV)…')), {
      defaultPath: `${stem}-rapport.csv`,
      filters: [{ name: 'CSV', extensions: ['csv'] }],
    });
  });
  assert.equal(reported, 'Rapport enregistré.');
  const csv = fs.readFileSync(report, 'utf8');
  assert.ok(csv.startsWith(REPORT_HEADER), csv.slice(0, 100));
  const rows = csv.slice(REPORT_HEADER.length).split('\r\n');
  assert.equal(rows.pop(), '', 'every line ends with CR LF');
  assert.equal(rows.length, 5);
  assert.match(rows[0], /^"1-long\.pdf";"Vérifié";\d+;\d+;"1-long.*\.pdf";/);
  assert.equal(rows[1], '"2-lettre.pdf";"Annulé";0;0;"";"Lot interrompu."');
  assert.ok(!csv.includes('BERTRAND'), 'the report names no detected value');
  assert.equal(await session.text('#modalBody h2'), 'Lot terminé', 'the result stays open');

  const table = path.join(saved, 'lot.zptable');
  await page.click('text=Enregistrer la table chiffrée…');
  const fields = page.locator('#modalBody input[type=password]');
  await fields.nth(0).fill('mot de passe du lot');
  await fields.nth(1).fill('mot de passe du lot');
  session.answerDialog('save', table);
  await page.click('#modalActions button.primary');
  // The table's key derivation is made to be slow.
  await session.shows('#modalBody h2', 'Table de correspondance enregistrée', {
    timeout: LONG_STEP_DEADLINE,
  });
  assert.equal(session.asked.at(-1).args.defaultPath, `${stem}-table.zptable`);
  const bytes = fs.readFileSync(table);
  assert.ok(bytes.length > 0);
  assert.ok(!bytes.includes(Buffer.from('BERTRAND')), 'the table is encrypted');

  const produced = fs.readdirSync(folder).filter((name) => !/^\d-(long|lettre)\.pdf$/.test(name));
  assert.equal(produced.length, 1, produced.join(', '));
  const output = path.join(folder, produced[0]);
  const text = execFileSync('pdftotext', [output, '-'], { encoding: 'utf8' });
  assert.ok(!text.includes('BERTRAND') && !text.includes('Claire'), 'the output hides the names');
});

test('a destination that no longer exists gives "Lot non réalisé"; masking offers no table', async (t) => {
  const folder = tempFolder(t, 'zephane-lot-');
  const pdf = writeFixture(folder, 'lettre.pdf', textPdf([LETTER]));
  const gone = path.join(folder, 'disparu');
  const session = await startSession(t);
  const { page } = session;
  await openBatch(session);
  session.answerDialog('open', [pdf]);
  await page.click('text=Ajouter des fichiers…');
  await page.waitForSelector('text=Traiter 1 document(s)');
  assert.deepEqual(session.asked.at(-1).args.filters, [
    { name: 'Documents', extensions: await page.evaluate(() => [...OPEN_EXT]) },
  ]);
  session.answerDialog('open', gone);
  await page.click('text=Choisir…');
  await page.waitForFunction((dest) => document.querySelector('.batch-row b').title === dest, gone);
  await page.click('text=Traiter 1 document(s)');
  await page.waitForSelector('#modalBody h2:text-is("Lot non réalisé")');
  assert.notEqual(await session.text('.error-text'), '');

  fs.mkdirSync(gone);
  await page.click('#modalActions >> text=Fermer');
  await page.click('#btnBatch');
  session.answerDialog('open', [pdf]);
  await page.click('text=Ajouter des fichiers…');
  await page.click('text=Traiter 1 document(s)');
  await session.shows('#modalBody h2', 'Lot terminé', { timeout: LONG_STEP_DEADLINE });
  assert.deepEqual(
    await page.$$eval('#modalActions button', (buttons) => buttons.map((b) => b.textContent)),
    ['Rapport (CSV)…', 'Fermer'],
  );
  assert.equal(await page.locator('#modalBody .note').count(), 0);
  assert.equal(fs.readdirSync(gone).length, 1);
});
