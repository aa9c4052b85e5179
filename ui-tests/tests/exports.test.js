// The export of the shown document and of several tabs, checked in the files written.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { workFolder, pdfText, packagePart, assertNoneReadable } = require('../lib/outputs');

after(closeBrowser);

const idle = (page) => page.waitForSelector('#busy', { state: 'hidden' });
const dialogOpen = (page) => page.waitForSelector('#modal:not([hidden])');

/** Opens files through the open dialog of the home screen. */
async function open(session, files) {
  session.answerDialog('open', files);
  await session.page.click('#btnOpen2');
  await idle(session.page);
}

/** The texts of the shown document's ticked detections. */
const tickedTexts = (page) =>
  page.evaluate(() => state.analysis.detections.filter((d) => isOn(d)).map((d) => d.text));

test('a masking export writes the PDF the dialog proposed, with nothing readable left', async (t) => {
  const docs = workFolder(t);
  const source = docs.pdf('Contrat Bertrand.pdf');
  const session = await startSession(t);
  const { page } = session;
  await open(session, [source]);
  const hidden = await tickedTexts(page);
  assert.ok(hidden.length >= 3);

  const output = path.join(docs.folder, 'Contrat Bertrand-masque.pdf');
  session.answerDialog('save', output);
  const held = session.hold('exporter');
  await page.click('#btnExport');
  await held.reached;
  assert.equal(await session.text('#busyText'), 'Masquage et vérification…');
  held.release();
  await dialogOpen(page);
  await idle(page);

  assert.deepEqual(session.asked.at(-1), {
    command: 'save',
    args: { defaultPath: output, filters: [{ name: 'PDF', extensions: ['pdf'] }] },
  });
  assert.equal(session.callsOf('exporter')[0].args.destination, output);
  assert.equal(await session.text('#modalBody h2'), 'Nouveau fichier créé');
  const lines = await page.$$eval('#modalBody p', (ps) => ps.map((p) => p.textContent));
  assert.match(lines[0], /^Vérifié Aucune des \d+ informations cachées n'apparaît dans le nouveau fichier\.$/);
  assert.equal(lines[1], `Contrat Bertrand-masque.pdf — ${hidden.length} information(s) cachée(s).`);
  assert.equal(
    lines[2],
    "Les informations cachées du fichier de départ (auteur, titre, logiciel…) n'ont pas été recopiées.",
  );
  assert.equal(await page.locator('#modalBody table').count(), 0);
  assert.deepEqual(await page.$$eval('#modalActions button', (b) => b.map((x) => x.textContent)), ['Fermer']);
  await session.screenshot('export-masking-result');
  assertNoneReadable(pdfText(output), hidden, 'the masked PDF');
});

/** Rows of a table in the dialog, each a list of its cells' texts. */
const tableRows = (page, selector) =>
  page.$$eval(`${selector} tbody tr`, (rows) =>
    rows.map((row) =>
      [...row.cells].map((cell) =>
        cell.querySelector('div') ? [...cell.querySelectorAll('div')].map((d) => d.textContent) : cell.textContent,
      ),
    ),
  );

/** Every string the page keeps in `state` and local storage, for a search of secrets. */
const keptTexts = (page) =>
  page.evaluate(() => {
    const seen = new Set();
    const texts = [];
    const walk = (value) => {
      if (typeof value === 'string') texts.push(value);
      if (value === null || typeof value !== 'object' || seen.has(value)) return;
      seen.add(value);
      const parts = value instanceof Map ? [...value.entries()] : value instanceof Set ? [...value] : Object.values(value);
      for (const part of parts) walk(part);
    };
    walk(state);
    for (let i = 0; i < localStorage.length; i++) texts.push(localStorage.getItem(localStorage.key(i)));
    texts.push(document.body.innerHTML);
    for (const input of document.querySelectorAll('input, textarea')) texts.push(input.value);
    return texts.join('\n');
  });

test('a pseudonymising export asks a password twice, saves its table beside the file and shows it', async (t) => {
  const docs = workFolder(t);
  const source = docs.pdf('Contrat Bertrand.pdf');
  const session = await startSession(t);
  const { page } = session;
  const logged = [];
  page.on('console', (message) => logged.push(message.text()));
  await open(session, [source]);
  const hidden = await tickedTexts(page);
  await page.click('#modeSwitch [data-value=pseudonymiser]');
  assert.equal(await page.locator('#btnTable').isVisible(), true);

  await page.click('#btnTable');
  await dialogOpen(page);
  assert.equal(await session.text('#modalBody h2'), 'Table de correspondance');
  const preview = await tableRows(page, '#modalBody');
  assert.ok(preview.length >= 3);
  assert.equal(
    await session.text('#modalBody p'),
    `Contrat Bertrand.pdf — ${preview.length} étiquette(s). Voici la table qui sera enregistrée avec le nouveau fichier. Elle suit vos choix : si vous cochez ou décochez une information, elle change.`,
  );
  assert.deepEqual(preview[0], ['[PERSONNE_1]', ['Claire BERTRAND'], 'Nom de personne', '1']);
  await page.fill('#modalBody input[type=search]', '  BERTRAND ');
  assert.deepEqual(await page.locator('#modalBody tbody tr:visible td:first-child').allTextContents(), [
    '[PERSONNE_1]',
    '[EMAIL_1]',
  ]);
  await session.screenshot('table-preview');
  await page.click('#modalActions >> text=Fermer');

  const password = 'été-2026';
  await page.click('#btnExport');
  await dialogOpen(page);
  assert.equal(await session.text('#modalBody h2'), 'Table de correspondance');
  const [first, second] = await page.$$('#modalBody input[type=password]');
  await first.fill('été-202');
  assert.equal(await session.text('.pw-hint'), 'Encore un peu court : 7 caractères sur 8 minimum.');
  await page.click('#modalActions >> text=Choisir le fichier…');
  assert.equal(await session.text('#modalBody .err'), 'Le mot de passe doit contenir au moins 8 caractères.');
  await first.fill(password);
  await second.fill('été-2027');
  assert.equal(await session.text('.pw-hint'), 'Les deux mots de passe ne correspondent pas encore.');
  await page.click('#modalActions >> text=Choisir le fichier…');
  assert.equal(await session.text('#modalBody .err'), 'Les deux mots de passe ne correspondent pas. Retapez-les.');
  await second.fill(password);
  assert.equal(await session.text('.pw-hint'), '✓ Les deux mots de passe sont identiques.');

  const output = path.join(docs.folder, 'Contrat Bertrand-pseudonymise.pdf');
  session.answerDialog('save', output);
  await page.click('#modalActions >> text=Choisir le fichier…');
  await page.waitForSelector('#modalBody .table-saved');
  await idle(page);
  assert.equal(session.asked.at(-1).args.defaultPath, output);
  assert.equal(await session.text('#modalBody h2'), 'Nouveau fichier créé');
  const result = await tableRows(page, '#modalBody');
  assert.deepEqual(
    result,
    preview.map(([label, values, type]) => [label, type, values]),
    'the saved table is the one the preview showed',
  );
  const table = path.join(docs.folder, 'Contrat Bertrand-pseudonymise-table.zptable');
  assert.equal(
    await session.text('#modalBody .table-saved'),
    'Table de correspondance enregistrée Contrat Bertrand-pseudonymise-table.zptable, à côté du nouveau fichier, protégée par votre mot de passe. Rangez-la à part si vous transmettez le fichier. Pour retrouver les vraies informations : bouton Restaurer…',
  );
  assert.deepEqual(session.callsOf('enregistrer_table').map((c) => c.args), [
    { destination: table, motDePasse: password },
  ]);
  assert.ok(fs.statSync(table).size > 0);
  assert.equal(fs.readFileSync(table).includes(Buffer.from('BERTRAND')), false, 'the table is encrypted');
  const written = pdfText(output);
  assertNoneReadable(written, hidden, 'the pseudonymised PDF');
  assert.match(written, /\[PERSONNE_1\]/);
  await session.screenshot('export-pseudonymising-result');

  await page.click('#modalActions >> text=Fermer');
  const kept = (await keptTexts(page)) + logged.join('\n');
  assert.equal(kept.includes(password), false, 'the password is kept nowhere');
});
