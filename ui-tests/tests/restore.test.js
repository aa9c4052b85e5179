// Restoring real values into a pasted text or a document, and the tables the page remembers.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { LONG_STEP_DEADLINE } = require('../lib/waits');
const {
  workFolder,
  openFiles,
  sessionWith,
  settleUntil,
  exportWithTable,
} = require('../lib/outputs');

after(closeBrowser);

const idle = (page) => page.waitForSelector('#busy', { state: 'hidden' });
const buttons = (page) => page.locator('#modalActions button').allTextContents();

test('a pasted text is restored with the open document table, counted live and copied', async (t) => {
  const { docs, session, page } = await sessionWith(t, (docs) => [docs.text('lettre.txt')]);
  await page.click('#modeSwitch [data-value=pseudonymiser]');
  const labels = await page.evaluate(() => currentTableEntries().map((e) => e.pseudonym));
  assert.equal(labels[0], '[PERSONNE_1]');

  await page.click('#btnRestore');
  await page.click('#modalBody >> text=Coller un texte…');
  assert.equal(await session.text('#modalBody h2'), "Retrouver les vraies informations d'un texte");
  await page.waitForFunction(() => document.activeElement?.tagName === 'TEXTAREA');
  // Its examples are labels that the restoring does recognise.
  assert.equal(
    await page.getAttribute('#modalBody textarea', 'placeholder'),
    'Collez ici le texte qui contient des étiquettes comme [PERSONNE_1]… Elles sont reconnues même un peu modifiées (« [personne_1] », « PERSONNE-1 »).',
  );
  const rows = await page.locator('.rs-t').allTextContents();
  assert.deepEqual(rows, [
    `lettre.txt — document ouvert${labels.length} étiquette(s)ouverte`,
    'Choisir une autre table…',
  ]);
  assert.equal(await page.locator('.rs-pw').isHidden(), true, 'no password for the open document');
  await page.click('#modalActions >> text=Retrouver les informations');
  assert.equal(await session.text('#modalBody .err'), "Collez d'abord le texte.");

  const pasted = 'Réponse à [PERSONNE_1], puis à [personne_1] ; voir [PERSONNE_9].';
  await page.fill('#modalBody textarea', pasted);
  assert.equal(
    await session.text('.rs-t .hint'),
    `${labels.length} étiquette(s) · en reconnaît 1 sur 2 dans le texte`,
  );
  await page.click('#modalActions >> text=Retrouver les informations');
  await page.waitForSelector('.rs-result .badge');
  await idle(page);
  assert.deepEqual(session.callsOf('utiliser_table_document')[0].args, {
    document: 'lettre.txt',
    entries: await page.evaluate(() => currentTableEntries()),
  });
  assert.equal(
    await session.text('.rs-result p'),
    "C'est fait 2 étiquette(s) remplacée(s). Étiquettes absentes de la table, laissées telles quelles : [PERSONNE_9].",
  );
  const restored = await page.inputValue('.rs-result textarea');
  assert.equal(restored, 'Réponse à Claire BERTRAND, puis à Claire BERTRAND ; voir [PERSONNE_9].');
  // The test page is no secure context: the clipboard interface is missing, so the copy
  // goes through the selected text area.
  await page.evaluate(() =>
    document.addEventListener('copy', () => {
      const area = document.activeElement;
      window.copied = area.value.slice(area.selectionStart, area.selectionEnd);
    }),
  );
  await page.click('.rs-result >> text=Copier');
  await page.waitForSelector('#toast:not([hidden])');
  assert.equal(await session.text('#toast'), 'Texte copié : vous pouvez le coller où vous voulez.');
  assert.equal(await page.evaluate(() => window.copied), restored);
  await session.screenshot('restore-text');
  await page.click('#modalActions >> text=Fermer');
  await settleUntil(session, () => session.callsOf('fermer_table').length === 1);
});

test('a table file restores a text with the remembered password, and the recent tables follow', async (t) => {
  const { docs, session, page } = await sessionWith(t, (docs) => [docs.text('lettre.txt')]);
  const output = path.join(docs.folder, 'lettre-pseudonymise.txt');
  const password = 'mot-de-passe';
  await exportWithTable(session, output, password);
  await page.click('#modalActions >> text=Fermer');
  const table = path.join(docs.folder, 'lettre-pseudonymise-table.zptable');
  const pseudonymised = fs.readFileSync(output, 'utf8');

  session.answerDialog('open', table);
  await page.click('#btnRestore');
  await page.click('#modalBody >> text=Coller un texte…');
  await page.fill('#modalBody textarea', pseudonymised);
  await page.click('.rs-t:has-text("Choisir une autre table…") input');
  await page.waitForSelector('.rs-t:has-text("table choisie")');
  assert.equal(
    await page.inputValue('#modalBody textarea'),
    pseudonymised,
    'the typed text is kept',
  );
  assert.equal(await page.isChecked('.rs-t:has-text("table choisie") input'), true);
  assert.equal(await page.locator('.rs-pw').isVisible(), true);
  await page.fill('.rs-pw input', password);
  await page.press('.rs-pw input', 'Enter');
  await page.waitForSelector('.rs-result .badge');
  await idle(page);
  assert.equal(
    await page.inputValue('.rs-result textarea'),
    fs.readFileSync(path.join(docs.folder, 'lettre.txt'), 'utf8'),
  );

  // The same table again, the field left empty: the password of this page is tried.
  await page.click('#modalActions >> text=Retour');
  session.answerDialog('open', output);
  await page.click('#modalBody >> text=Choisir le document…');
  await page.waitForSelector('.rs-found');
  assert.equal(
    await page.getAttribute('.rs-pw input', 'placeholder'),
    "Vous l'avez déjà tapé : laissez vide",
  );
  await page.click('#modalActions >> text=Retrouver les informations');
  await page.waitForSelector('.rs-result .badge');
  assert.equal(session.callsOf('ouvrir_table').at(-1).args.motDePasse, password);
  assert.equal(
    fs.readFileSync(path.join(docs.folder, 'lettre-restaure.txt'), 'utf8'),
    fs.readFileSync(path.join(docs.folder, 'lettre.txt'), 'utf8'),
  );

  // Six tables in a row keep the five most recent; using the oldest of them moves it up.
  const recent = await page.evaluate(() => {
    for (let i = 1; i <= 6; i++) rememberTable(`/t/${i}-table.zptable`, `doc${i}`);
    rememberTable('/t/2-table.zptable', 'doc2');
    return recentTables().map((entry) => entry.path);
  });
  assert.deepEqual(
    recent,
    [2, 6, 5, 4, 3].map((i) => `/t/${i}-table.zptable`),
  );
  const stored = await page.evaluate(() => localStorage.getItem('zp.tables_recentes'));
  assert.equal(stored.includes(password), false);
  assert.deepEqual(Object.keys(JSON.parse(stored)[0]), ['path', 'document', 'used']);
});

test('the document screen names its output, refuses other formats and warns of another table', async (t) => {
  const docs = workFolder(t);
  const session = await startSession(t);
  const { page } = session;
  const names = await page.evaluate(() => [
    restoredPath('/d/rapport-pseudonymise.pdf'),
    restoredPath('/d/lettre.docx'),
    restoredPath('C:\\d\\v1.2\\note-pseudonymise.txt'),
    baseName('C:\\Users\\Moi\\rapport.final.pdf'),
    withoutExt('/d/rapport.final.pdf'),
    withoutExt('/d/v1.2/rapport'),
    shortPath('/home/moi/Documents/sortie'),
    shortPath('C:\\sortie'),
    shortPath(''),
    dirOf('/rapport.pdf'),
    ago(Date.now() - 20 * 1000),
    ago(Date.now() - 5 * 60 * 1000),
    ago(Date.now() - 3 * 3600 * 1000),
    ago(Date.UTC(2026, 2, 4, 12)),
  ]);
  assert.deepEqual(names, [
    '/d/rapport-restaure.pdf',
    '/d/lettre-restaure.docx',
    'C:\\d\\v1.2\\note-restaure.txt',
    'rapport.final.pdf',
    '/d/rapport.final',
    '/d/v1.2/rapport',
    '…/Documents/sortie',
    'C:\\sortie',
    '—',
    '/',
    "à l'instant",
    'il y a 5 min',
    'il y a 3 h',
    'le 04/03/2026',
  ]);

  const odt = docs.text('diapos.odt');
  session.answerDialog('open', odt);
  await page.click('#btnRestore');
  await page.click('#modalBody >> text=Choisir le document…');
  await page.waitForSelector('#modalBody >> text=Impossible de traiter ce fichier');
  assert.equal(
    await session.text('#modalBody .error-text'),
    'Zephane ne sait pas remettre les informations dans un fichier .odt.\nIl accepte les PDF, Word, Excel, PowerPoint et fichiers texte.',
  );
  assert.equal(session.callsOf('chercher_table').length, 0);
  await page.click('#modalActions >> text=Fermer');

  // A table made for another document: the page asks before restoring with it.
  await openFiles(session, [docs.text('lettre.txt')]);
  const output = path.join(docs.folder, 'lettre-pseudonymise.txt');
  await exportWithTable(session, output, 'mot-de-passe');
  await page.click('#modalActions >> text=Fermer');
  const renamed = path.join(docs.folder, 'courrier.txt');
  fs.copyFileSync(output, renamed);
  await page.click('#btnRestore');
  session.answerDialog('open', renamed);
  await page.click('#modalBody >> text=Choisir le document…');
  await page.waitForSelector('.rs-warn');
  assert.equal(
    await session.text('.rs-warn'),
    "!La table de correspondance n'est pas à côté de ce document.Indiquez où vous l'avez rangée : son nom se termine normalement par « -table » (courrier-table.zptable).",
  );
  assert.deepEqual(await buttons(page), ['Retour', 'Fermer']);
  session.answerDialog('open', path.join(docs.folder, 'lettre-pseudonymise-table.zptable'));
  await page.click('#modalBody >> text=Choisir la table…');
  await page.waitForSelector('.rs-found');
  assert.equal(
    await session.text('.rs-found'),
    '✓Table de correspondance choisie : lettre-pseudonymise-table.zptable',
  );
  await page.fill('.rs-pw input', 'mot-de-passe');
  session.answerDialog('message', 'No');
  const asked = session.asked.length;
  await page.click('#modalActions >> text=Retrouver les informations');
  await settleUntil(session, () => session.asked.length === asked + 1);
  await idle(page);
  assert.deepEqual(session.asked.at(-1), {
    command: 'message',
    args: {
      title: 'Zephane',
      kind: 'warning',
      okLabel: 'Continuer quand même',
      cancelLabel: 'Annuler',
      message:
        "Cette table semble appartenir à un autre document (« lettre-pseudonymise.txt », et non « courrier.txt »).\n\nSi vous avez seulement renommé le fichier, continuez. Sinon, les étiquettes risquent d'être remplacées par de mauvais noms.",
      buttons: 'YesNo',
    },
  });
  assert.equal(session.callsOf('restaurer_fichier').length, 0);
  assert.equal(fs.existsSync(path.join(docs.folder, 'courrier-restaure.txt')), false);

  const changed = path.join(docs.folder, 'rendu.txt');
  session.answerDialog('save', changed);
  await page.click('#modalBody >> text=Changer…');
  await page.waitForSelector('#modalBody b:text-is("rendu.txt")');
  assert.deepEqual(session.asked.at(-1).args, {
    defaultPath: path.join(docs.folder, 'courrier-restaure.txt'),
    filters: [{ name: 'Texte', extensions: ['txt'] }],
  });
  session.answerDialog('message', 'Yes');
  await page.click('#modalActions >> text=Retrouver les informations');
  await page.waitForSelector('.rs-result .badge');
  assert.equal(
    fs.readFileSync(changed, 'utf8'),
    fs.readFileSync(path.join(docs.folder, 'lettre.txt'), 'utf8'),
  );
});

test('a dropped table opens the text screen; a dropped document goes to the open restore screen', async (t) => {
  const docs = workFolder(t);
  const session = await startSession(t);
  const { page } = session;
  const letter = docs.text('lettre.txt');
  await session.drop([letter, path.join(docs.folder, 'Lot-table.ZPTABLE')]);
  await page.waitForSelector('#modalBody >> text=table choisie');
  assert.equal(await session.text('#modalBody h2'), "Retrouver les vraies informations d'un texte");
  assert.equal(await page.locator('#tabStrip .tab').count(), 0, 'nothing else happens');

  await session.drop([letter]);
  await page.waitForSelector("#modalBody >> text=Retrouver les vraies informations d'un document");
  assert.equal(await page.locator('#tabStrip .tab').count(), 0);
  assert.deepEqual(
    session.callsOf('chercher_table').map((c) => c.args),
    [{ document: letter }],
  );

  await page.click('#modalActions >> text=Fermer');
  await settleUntil(session, () => session.callsOf('fermer_table').length === 1);
  await session.drop([letter]);
  await page.waitForSelector('#tabStrip .tab');
  await idle(page);
  assert.equal(await session.text('#tabStrip .tab .name'), 'lettre.txt');
});

test('a .docm that the export wrote is restored from the window, chosen or dropped', async (t) => {
  const { docs, session, page } = await sessionWith(t, (docs) => [
    docs.macroDocx('convocation.docm'),
  ]);
  const output = path.join(docs.folder, 'convocation-pseudonymise.docm');
  await exportWithTable(session, output, 'mot-de-passe');
  await page.click('#modalActions >> text=Fermer');
  const body = (file) =>
    execFileSync('unzip', ['-p', file, 'word/document.xml'], { encoding: 'utf8' });
  assert.equal(body(output).includes('Castagnet'), false, 'the export hid the name');

  session.answerDialog('open', output);
  await page.click('#btnRestore');
  const asked = await session.dialogOf('open', () =>
    page.click('#modalBody >> text=Choisir le document…'),
  );
  assert.deepEqual(asked.filters, [
    {
      name: 'Document pseudonymisé',
      extensions: ['pdf', 'docx', 'docm', 'xlsx', 'xlsm', 'pptx', 'pptm', 'txt', 'csv', 'tsv', 'md'],
    },
  ]);
  await page.waitForSelector('.rs-found');
  assert.equal(
    await session.text('.rs-found'),
    '✓Table de correspondance trouvée : convocation-pseudonymise-table.zptableelle était à côté du document',
  );
  await page.fill('.rs-pw input', 'mot-de-passe');
  await page.click('#modalActions >> text=Retrouver les informations');
  // The table's key derivation is made to be slow.
  await page.waitForSelector('.rs-result .badge', { timeout: LONG_STEP_DEADLINE });
  await idle(page);
  await session.screenshot('restore-docm');
  const restored = path.join(docs.folder, 'convocation-restaure.docm');
  assert.match(
    await session.text('.rs-result'),
    /^C'est fait convocation-restaure\.docm — \d+ étiquette\(s\) remplacée\(s\)\.$/,
  );
  assert.match(body(restored), /Rémi Castagnet/);

  // Dropped on the open restore screen, the .docm goes to its document screen.
  await page.click('#modalActions >> text=Retour');
  await session.drop([output]);
  await page.waitForSelector("#modalBody >> text=Retrouver les vraies informations d'un document");
  assert.equal(await page.locator('#tabStrip .tab').count(), 1, 'no tab is opened for it');
  await page.click('#modalActions >> text=Fermer');
});
