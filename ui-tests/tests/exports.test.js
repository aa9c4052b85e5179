// The export of the shown document and of several tabs, checked in the files written.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, test } = require('node:test');
const { closeBrowser } = require('../lib/session');
const { LONG_STEP_DEADLINE } = require('../lib/waits');
const {
  sessionWith,
  settleUntil,
  exportWithTable,
  pdfText,
  packagePart,
  assertNoneReadable,
} = require('../lib/outputs');

after(closeBrowser);

const idle = (page) => page.waitForSelector('#busy', { state: 'hidden' });
const dialogOpen = (page) => page.waitForSelector('#modal:not([hidden])');

/** The texts of the shown document's ticked detections. */
const tickedTexts = (page) =>
  page.evaluate(() => state.analysis.detections.filter((d) => isOn(d)).map((d) => d.text));

test('a masking export writes the PDF the dialog proposed, with nothing readable left', async (t) => {
  const { docs, session, page } = await sessionWith(t, (docs) => [
    docs.pdf('Contrat Bertrand.pdf'),
  ]);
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
  assert.match(
    lines[0],
    /^Vérifié Aucune des \d+ informations différentes n'apparaît dans le nouveau fichier\.$/,
  );
  assert.equal(
    lines[1],
    `Contrat Bertrand-masque.pdf — ${hidden.length} passage(s) caché(s).`,
  );
  assert.equal(
    lines[2],
    "Les informations cachées du fichier de départ (auteur, titre, logiciel…) n'ont pas été recopiées.",
  );
  assert.equal(await page.locator('#modalBody table').count(), 0);
  assert.deepEqual(await page.$$eval('#modalActions button', (b) => b.map((x) => x.textContent)), [
    'Fermer',
  ]);
  await session.screenshot('export-masking-result');
  assertNoneReadable(pdfText(output), hidden, 'the masked PDF');
});

/** Rows of a table in the dialog, each a list of its cells' texts. */
const tableRows = (page, selector) =>
  page.$$eval(`${selector} tbody tr`, (rows) =>
    rows.map((row) =>
      [...row.cells].map((cell) =>
        cell.querySelector('div')
          ? [...cell.querySelectorAll('div')].map((d) => d.textContent)
          : cell.textContent,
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
      const parts =
        value instanceof Map
          ? [...value.entries()]
          : value instanceof Set
            ? [...value]
            : Object.values(value);
      for (const part of parts) walk(part);
    };
    walk(state);
    for (let i = 0; i < localStorage.length; i++)
      texts.push(localStorage.getItem(localStorage.key(i)));
    texts.push(document.body.innerHTML);
    for (const input of document.querySelectorAll('input, textarea')) texts.push(input.value);
    return texts.join('\n');
  });

test('a pseudonymising export asks a password twice, saves its table beside the file and shows it', async (t) => {
  const { docs, session, page } = await sessionWith(t, (docs) => [
    docs.pdf('Contrat Bertrand.pdf'),
  ]);
  const logged = [];
  page.on('console', (message) => logged.push(message.text()));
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
  assert.deepEqual(
    await page.locator('#modalBody tbody tr:visible td:first-child').allTextContents(),
    ['[PERSONNE_1]', '[EMAIL_1]'],
  );
  await session.screenshot('table-preview');
  assert.equal(
    await page.getAttribute('#modalBody tbody tr', 'title'),
    'Voir où elle se trouve dans le document',
  );
  await page.click('#modalBody tbody tr >> nth=0');
  assert.equal(await page.locator('#modal').isHidden(), true, 'a row leads to the document');

  const password = 'été-2026';
  await page.click('#btnExport');
  await dialogOpen(page);
  assert.equal(await session.text('#modalBody h2'), 'Table de correspondance');
  const [first, second] = await page.$$('#modalBody input[type=password]');
  await first.fill('été-202');
  assert.equal(await session.text('.pw-hint'), 'Encore un peu court : 7 caractères sur 8 minimum.');
  await page.click('#modalActions >> text=Choisir le fichier…');
  assert.equal(
    await session.text('#modalBody .err'),
    'Le mot de passe doit contenir au moins 8 caractères.',
  );
  await first.fill(password);
  await second.fill('été-2027');
  assert.equal(
    await session.text('.pw-hint'),
    'Les deux mots de passe ne correspondent pas encore.',
  );
  await page.click('#modalActions >> text=Choisir le fichier…');
  assert.equal(
    await session.text('#modalBody .err'),
    'Les deux mots de passe ne correspondent pas. Retapez-les.',
  );
  await second.fill(password);
  assert.equal(await session.text('.pw-hint'), '✓ Les deux mots de passe sont identiques.');
  await session.screenshot('export-table-options');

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
  assert.deepEqual(
    session.callsOf('enregistrer_table').map((c) => c.args),
    [{ destination: table, motDePasse: password }],
  );
  assert.ok(fs.statSync(table).size > 0);
  assert.equal(
    fs.readFileSync(table).includes(Buffer.from('BERTRAND')),
    false,
    'the table is encrypted',
  );
  const written = pdfText(output);
  assertNoneReadable(written, hidden, 'the pseudonymised PDF');
  assert.match(written, /\[PERSONNE_1\]/);
  await session.screenshot('export-pseudonymising-result');

  await page.click('#modalActions >> text=Fermer');
  const kept = (await keptTexts(page)) + logged.join('\n');
  assert.equal(kept.includes(password), false, 'the password is kept nowhere');
});

const CASTAGNET = '« Rémi Castagnet » est encore présent dans le document produit.';

test('a refused verification asks first, writes nothing on going back, and marks a forced file', async (t) => {
  const { docs, session, page } = await sessionWith(t, (docs) => [docs.refusedDocx('annexe.docx')]);
  const output = path.join(docs.folder, 'annexe-masque.docx');
  const force = async (button, beforeChoice = () => {}) => {
    session.answerDialog('save', output);
    await page.click('#btnExport');
    await page.waitForSelector('#modalBody >> text=Des données sont encore présentes');
    await idle(page);
    assert.equal(
      await session.text('#modalBody'),
      'Des données sont encore présentes' +
        'La vérification a retrouvé des informations que vous avez demandé de masquer :' +
        CASTAGNET +
        "Par sécurité, le fichier n'a pas été créé. Vous pouvez revenir au document pour compléter la sélection, ou exporter quand même : ces informations resteront lisibles dans le nouveau fichier.",
    );
    assert.deepEqual(await page.locator('#modalActions button').allTextContents(), [
      'Revenir au document',
      'Exporter quand même',
    ]);
    beforeChoice();
    await page.click(`#modalActions >> text=${button}`);
  };

  await force('Revenir au document');
  await page.waitForSelector('#modal', { state: 'hidden' });
  assert.equal(await page.locator('#modal').isHidden(), true);
  assert.equal(fs.existsSync(output), false, 'going back writes nothing');
  assert.equal(session.asked[1].args.filters[0].name, 'Word');

  let held;
  await force('Exporter quand même', () => {
    held = session.hold('exporter');
  });
  await held.reached;
  assert.equal(await session.text('#busyText'), 'Création du fichier…');
  // The question answered goes once the progress shows, before the file is made.
  await page.waitForSelector('#modal', { state: 'hidden' });
  assert.equal(await page.locator('#busy').isVisible(), true);
  await session.screenshot('export-forced-progress');
  held.release();
  await page.waitForSelector('#modalBody >> text=Nouveau fichier créé');
  await idle(page);
  assert.deepEqual(session.callsOf('exporter').at(-1).args.forcer, true);
  const lines = await page.$$eval('#modalBody p, #modalBody .note', (ps) =>
    ps.map((p) => p.textContent),
  );
  assert.equal(
    lines[0],
    "Non vérifié Exporté à votre demande malgré l'alerte : ces informations restent lisibles dans le nouveau fichier.",
  );
  assert.equal(lines[1], CASTAGNET);
  assert.equal(
    lines.at(-1),
    'Les informations cachées du fichier ont été effacées : auteur, société, noms des personnes ayant commenté ou modifié, aperçu et liens.',
  );
  assert.equal(await page.locator('#modalBody .badge.err').count(), 1);
  assertNoneReadable(packagePart(output, 'word/document.xml'), ['Castagnet'], 'the document part');
  assert.match(
    packagePart(output, 'customXml/item1.xml'),
    /Castagnet/,
    'the forced file keeps what was found',
  );
});

// A titled name whose surname stands alone under the widest line of its paragraph: the
// first reading, which measures a line against the page's margin, ends the line there and
// cuts the name; the check's second reading, which measures it against its paragraph, finds
// it whole.
const WRAPPED = [
  'Dossier suivi par Mme Maëlle',
  'Le Roux',
  '',
  'au service des archives depuis mars.',
  'Téléphone : 02 98 45 12 30',
];
const LE_ROUX =
  "« Maëlle Le Roux » (page 1) n'est pas traité : une seconde lecture de la page le trouve.";

test('what the analysis missed is named with its page, added in one step and exported again', async (t) => {
  const { docs, session, page } = await sessionWith(t, (docs) => [
    docs.pdf('Dossier Le Roux.pdf', [WRAPPED]),
  ]);
  const output = path.join(docs.folder, 'Dossier Le Roux-masque.pdf');
  session.answerDialog('save', output);
  await page.click('#btnExport');
  await page.waitForSelector('#modalBody >> text=Des données sont encore présentes');
  await idle(page);
  assert.equal(await session.text('#modalBody .note'), LE_ROUX);
  assert.equal(
    await session.text('#modalBody p:nth-of-type(2)'),
    "Une seconde lecture des pages a trouvé des données que l'analyse n'avait pas relevées. " +
      "Ajouter et exporter les ajoute aux données traitées et refait l'export.",
  );
  assert.deepEqual(await page.locator('#modalActions button').allTextContents(), [
    'Revenir au document',
    'Ajouter et exporter',
    'Exporter quand même',
  ]);
  assert.equal(fs.existsSync(output), false, 'the refused export writes nothing');
  await session.screenshot('export-untreated-offer');

  await page.click('#modalActions >> text=Ajouter et exporter');
  await page.waitForSelector('#modalBody >> text=Nouveau fichier créé');
  await idle(page);
  const lines = await page.$$eval('#modalBody p', (ps) => ps.map((p) => p.textContent));
  assert.match(lines[0], /^Vérifié Aucune des \d+ informations différentes n'apparaît/);
  assert.equal(session.callsOf('ajouter_non_traites').length, 1);
  const [first, again] = session.callsOf('exporter');
  assert.equal(again.args.destination, output);
  assert.equal(again.args.forcer, false);
  const added = again.args.ids.filter((id) => !first.args.ids.includes(id));
  assert.ok(added.length > 0 && added.every((id) => id.startsWith('m')), String(added));
  const listed = await page.evaluate(() => state.analysis.detections.map((d) => d.text));
  assert.ok(
    listed.some((text) => text.includes('Le Roux')),
    `the added value is in the list: ${listed}`,
  );
  await session.screenshot('export-untreated-added');
  assertNoneReadable(pdfText(output), ['Maëlle', 'Le Roux', '02 98 45 12 30'], 'the masked PDF');
});

test('with nothing ticked the question comes first and no table is asked, even in pseudonymisation', async (t) => {
  const {
    docs,
    session,
    page,
    files: [source],
  } = await sessionWith(t, (docs) => [docs.text('lettre.txt')]);
  await page.click('#modeSwitch [data-value=pseudonymiser]');
  await page.click('#allOff');
  session.answerDialog('message', 'No');
  await page.click('#btnExport');
  await settleUntil(session, () => session.asked.length === 2);
  const question = session.asked.at(-1);
  assert.deepEqual(question, {
    command: 'message',
    args: {
      title: 'Zephane',
      kind: 'warning',
      okLabel: 'Exporter',
      cancelLabel: 'Annuler',
      message:
        "Aucune information n'est cochée. Créer quand même un nouveau fichier, qui reprendra le texte tel quel ?",
      buttons: 'YesNo',
    },
  });
  assert.equal(session.callsOf('nom_par_defaut').length, 0);

  const output = path.join(docs.folder, 'lettre-pseudonymise.txt');
  session.answerDialog('message', 'Yes');
  session.answerDialog('save', output);
  await page.click('#btnExport');
  await page.waitForSelector('#modalBody >> text=Nouveau fichier créé');
  assert.equal(
    await session.text('#modalBody .result-line'),
    'lettre-pseudonymise.txt — 0 passage(s) remplacé(s).',
  );
  assert.equal(session.callsOf('enregistrer_table').length, 0);
  assert.deepEqual(session.callsOf('exporter')[0].args.ids, []);
  assert.equal(fs.readFileSync(output, 'utf8'), fs.readFileSync(source, 'utf8'));
});

const buttons = (page) => page.locator('#modalActions button').allTextContents();

test('three tabs go to one folder, the blocked one is forced, and one output is restored with its table', async (t) => {
  const {
    docs,
    session,
    page,
    files: [letter],
  } = await sessionWith(t, (docs) => [
    docs.text('lettre.txt'),
    docs.pdf('Contrat Bertrand.pdf'),
    docs.refusedDocx('annexe.docx'),
  ]);
  const out = docs.sub('sortie');
  await page.click('#modeSwitch [data-value=pseudonymiser]');
  await page.click('#btnExportAll');
  await dialogOpen(page);
  assert.equal(await session.text('#modalBody h2'), 'Quels documents enregistrer ?');
  assert.equal(
    await session.text('#modalBody p'),
    'Chaque document garde ses propres choix (informations cochées, mode Pseudonymiser).',
  );
  assert.equal(await session.text('#modalBody .sel-all'), 'Tous les documents (3)');
  assert.deepEqual(await page.locator('.sel-row .name').allTextContents(), [
    'lettre.txt',
    'Contrat Bertrand.pdf',
    'annexe.docx',
  ]);
  assert.deepEqual(await buttons(page), ['Annuler', 'Continuer avec 3 documents']);
  await page.uncheck('.sel-all input');
  assert.deepEqual(await buttons(page), ['Annuler', 'Continuer']);
  await page.click('#modalActions >> text=Continuer');
  assert.equal(await session.text('#modalBody .err'), 'Cochez au moins un document.');
  await page.check('.sel-row input >> nth=1');
  assert.deepEqual(await buttons(page), ['Annuler', 'Continuer avec 1 document']);
  assert.equal(await page.locator('#modalBody .err').isHidden(), true);
  assert.equal(
    await page.evaluate(() => document.querySelector('.sel-all input').indeterminate),
    true,
  );
  await page.check('.sel-all input');
  await page.click('#modalActions >> text=Continuer avec 3 documents');

  assert.equal(await session.text('#modalBody h2'), 'Tables de correspondance');
  assert.equal(
    await session.text('#modalBody p'),
    'Dans 3 documents, les informations vont être remplacées par des étiquettes.',
  );
  const password = 'lot-secret-1';
  await page.fill('#modalBody input[type=password] >> nth=0', password);
  await page.fill('#modalBody input[type=password] >> nth=1', password);
  session.answerDialog('open', out);
  const held = session.hold('exporter_tous');
  await page.click('#modalActions >> text=Choisir où enregistrer…');
  await held.reached;
  assert.equal(await session.text('#busyText'), 'Création et vérification de 3 documents…');
  held.release();
  await page.waitForSelector('#modalBody >> text=Nouveaux fichiers créés');
  await idle(page);
  assert.deepEqual(session.asked.at(-1), {
    command: 'open',
    args: { directory: true, multiple: false, defaultPath: docs.folder },
  });
  const request = session.callsOf('exporter_tous')[0].args;
  assert.deepEqual(request.tables, { separees: true, format: 'zptable', mot_de_passe: password });
  assert.deepEqual(
    request.choix.map((c) => c.ids.length > 0),
    [true, true, true],
  );
  assert.equal(await session.text('.lot-counts'), '2 créé(s) et vérifié(s) 1 non créé(s)');
  const items = await page.locator('.lot-item').allTextContents();
  assert.match(
    items[0],
    /^✓lettre\.txt → lettre-pseudonymise\.txttable : lettre-pseudonymise-table\.zptableVérifié /,
  );
  assert.match(items[2], /^✕annexe\.docxNon créé Non écrit : la vérification/);
  assert.equal(
    await session.text('#modalBody .note'),
    'Chaque document a sa propre table de correspondance, enregistrée à côté de lui et protégée par votre mot de passe. Pour retrouver les vraies informations : bouton Restaurer…',
  );
  assert.deepEqual(await buttons(page), ['Exporter quand même le document bloqué…', 'Fermer']);
  await session.screenshot('export-lot-result');
  const produced = fs.readdirSync(out).sort();
  assert.deepEqual(produced, [
    'Contrat Bertrand-pseudonymise-table.zptable',
    'Contrat Bertrand-pseudonymise.pdf',
    'lettre-pseudonymise-table.zptable',
    'lettre-pseudonymise.txt',
  ]);
  const letterOut = path.join(out, 'lettre-pseudonymise.txt');
  assertNoneReadable(
    fs.readFileSync(letterOut, 'utf8'),
    ['BERTRAND', 'Lilas', 'FR76'],
    'the letter',
  );
  assertNoneReadable(
    pdfText(path.join(out, 'Contrat Bertrand-pseudonymise.pdf')),
    ['BERTRAND', 'Lilas'],
    'the contract',
  );

  await page.click('#modalActions >> text=Exporter quand même le document bloqué…');
  assert.equal(await session.text('#modalBody .note'), `annexe.docx : ${CASTAGNET}`);
  await page.click('#modalActions >> text=Exporter quand même');
  await page.waitForSelector('#modalBody >> text=Nouveaux fichiers créés');
  await idle(page);
  const forced = session.callsOf('exporter_tous')[1].args;
  assert.equal(forced.forcer, true);
  assert.deepEqual(forced.choix, [request.choix[2]]);
  assert.equal(
    await session.text('.lot-counts'),
    '0 créé(s) et vérifié(s) 1 créé(s) sans vérification',
  );
  assert.equal(await page.locator('.lot-item').count(), 1);
  assert.match(
    await session.text('.lot-item'),
    /^✓annexe\.docx → annexe-pseudonymise\.docx.*Non vérifié Exporté malgré/,
  );
  await page.click('#modalActions >> text=Fermer');

  await page.click('#btnRestore');
  await dialogOpen(page);
  assert.equal(await session.text('#modalBody h2'), 'Retrouver les vraies informations');
  session.answerDialog('open', letterOut);
  await page.click('#modalBody >> text=Choisir le document…');
  await page.waitForSelector('#modalBody >> text=Table de correspondance trouvée');
  assert.deepEqual(session.asked.at(-1).args, {
    multiple: false,
    directory: false,
    filters: [
      {
        name: 'Document pseudonymisé',
        extensions: ['pdf', 'docx', 'docm', 'xlsx', 'xlsm', 'pptx', 'pptm', 'txt', 'csv', 'tsv', 'md'],
      },
    ],
  });
  assert.equal(
    await session.text('#modalBody .rs-found'),
    '✓Table de correspondance trouvée : lettre-pseudonymise-table.zptableelle était à côté du document',
  );
  assert.match(
    await session.text('#modalBody'),
    /Le résultat sera enregistré sous lettre-restaure\.txt, dans le même dossier\. Changer…/,
  );
  assert.deepEqual(await buttons(page), ['Retour', 'Fermer', 'Retrouver les informations']);
  await page.click('#modalActions >> text=Retrouver les informations');
  assert.equal(
    await session.text('#modalBody .err'),
    "Tapez le mot de passe choisi lors de l'enregistrement.",
  );
  assert.equal(session.callsOf('ouvrir_table').length, 0);
  await page.fill('#modalBody input[type=password]', 'pas le bon');
  await page.press('#modalBody input[type=password]', 'Enter');
  await page.waitForSelector('#modalBody .err:not([hidden])');
  await idle(page);
  assert.equal(
    await session.text('#modalBody .err'),
    'Mot de passe incorrect, ou fichier modifié.',
  );
  await page.fill('#modalBody input[type=password]', password);
  await page.click('#modalActions >> text=Retrouver les informations');
  await page.waitForSelector('#modalBody .rs-result .badge');
  await idle(page);
  assert.match(
    await session.text('#modalBody .rs-result'),
    /^C'est fait lettre-restaure\.txt — \d+ étiquette\(s\) remplacée\(s\)\.$/,
  );
  assert.deepEqual(await buttons(page), ['Retour', 'Fermer']);
  await session.screenshot('restore-document');
  assert.equal(
    fs.readFileSync(path.join(out, 'lettre-restaure.txt'), 'utf8'),
    fs.readFileSync(letter, 'utf8'),
  );
  const recent = JSON.parse(await page.evaluate(() => localStorage.getItem('zp.tables_recentes')));
  assert.deepEqual(
    recent.map((r) => [r.path, r.document]),
    [[path.join(out, 'lettre-pseudonymise-table.zptable'), 'lettre-pseudonymise.txt']],
  );
  await page.click('#modalActions >> text=Fermer');
  await settleUntil(session, () => session.callsOf('fermer_table').length === 1);
  const kept = await page.evaluate(() => JSON.stringify(state) + JSON.stringify(localStorage));
  assert.equal(kept.includes(password), false);
});

const HOSTILE = `<img src=x onerror=window.pwned=1>"&'<i>`;

test('values and file names holding markup show as text in the table, the results and the recent tables', async (t) => {
  const name = HOSTILE;
  const { docs, session, page } = await sessionWith(t, (docs) => [
    docs.text(`${name}.txt`, ['Madame Claire BERTRAND', 'Référence <b>X-42</b> du dossier']),
  ]);
  await page.evaluate(async () => {
    putTerm('<b>X-42</b>');
    await applyTerms();
  });
  await page.click('#modeSwitch [data-value=pseudonymiser]');
  const markup = () =>
    page.evaluate(() => ({
      images: document.querySelectorAll('img').length,
      handlers: document.querySelectorAll('[onerror]').length,
      injected: document.querySelectorAll('#modal i, #modal b b').length,
      pwned: 'pwned' in window,
    }));
  const clean = { images: 1, handlers: 0, injected: 0, pwned: false };

  await page.click('#btnTable');
  const preview = await page.locator('#modalBody tbody td:nth-child(2)').allTextContents();
  assert.ok(preview.includes('<b>X-42</b>'), 'the term is shown as it was typed');
  assert.equal(await session.text('#modalBody p b'), `${name}.txt`);
  assert.deepEqual(await markup(), clean);
  await page.click('#modalActions >> text=Fermer');

  const output = path.join(docs.folder, `${name}-pseudonymise.txt`);
  const password = 'balises-8';
  await exportWithTable(session, output, password);
  assert.equal(await session.text('#modalBody .result-line b'), `${name}-pseudonymise.txt`);
  assert.ok((await page.locator('#modalBody tbody td').allTextContents()).includes('<b>X-42</b>'));
  assert.equal(
    await session.text('#modalBody .table-saved b'),
    `${name}-pseudonymise-table.zptable`,
  );
  assert.deepEqual(await markup(), clean);
  await page.click('#modalActions >> text=Fermer');
  assert.equal(fs.readFileSync(output, 'utf8').includes('X-42'), false);

  const table = path.join(docs.folder, `${name}-pseudonymise-table.zptable`);
  session.answerDialog('open', output);
  await page.click('#btnRestore');
  await page.click('#modalBody >> text=Choisir le document…');
  await page.waitForSelector('.rs-found');
  assert.equal(await session.text('#modalBody b'), `${name}-pseudonymise.txt`);
  await page.fill('.rs-pw input', password);
  await page.click('#modalActions >> text=Retrouver les informations');
  await page.waitForSelector('.rs-result .badge');
  assert.deepEqual(await markup(), clean);
  await page.click('#modalActions >> text=Retour');
  await page.click('#modalBody >> text=Coller un texte…');
  assert.equal(
    await session.text('.rs-t:has-text("récente") .rs-t-body div'),
    path.basename(table),
  );
  assert.deepEqual(await markup(), clean);
  await session.screenshot('restore-text-hostile');
  await page.click('#modalActions >> text=Fermer');

  // The result of several documents names them as text too.
  session.answerDialog('open', [docs.text(`${name} (2).txt`)]);
  await page.click('#tabAdd');
  await page.waitForFunction(
    () => state.tabs.length === 2 && document.getElementById('busy').hidden,
  );
  await page.click('#modeSwitch [data-value=masquer]');
  await page.click('#btnExportAll');
  assert.deepEqual(await page.locator('.sel-row .name').allTextContents(), [
    `${name}.txt`,
    `${name} (2).txt`,
  ]);
  session.answerDialog('open', docs.sub('lot'));
  await page.click('#modalActions >> text=Continuer avec 2 documents');
  await page.waitForSelector('#modalBody >> text=Nouveaux fichiers créés');
  assert.deepEqual(await page.locator('.lot-item .lot-name').allTextContents(), [
    `${name}.txt → ${name}-masque.txt`,
    `${name} (2).txt → ${name} (2)-masque.txt`,
  ]);
  assert.deepEqual(await markup(), clean);
});

test('a table that could not be saved is offered again, encrypted or as CSV', async (t) => {
  const { docs, session, page } = await sessionWith(t, (docs) => [docs.text('lettre.txt')]);
  await page.click('#modeSwitch [data-value=pseudonymiser]');
  const output = path.join(docs.folder, 'lettre-pseudonymise.txt');
  // A folder where the table should go: the automatic saving fails.
  fs.mkdirSync(path.join(docs.folder, 'lettre-pseudonymise-table.zptable'));
  await page.click('#btnExport');
  await page.click('#modalBody >> text=Sans mot de passe (fichier .csv)');
  assert.equal(await page.locator('#modalBody .pw-fields').isHidden(), true);
  await page.click('#modalBody >> text=Protégée par un mot de passe (recommandé)');
  await page.fill('#modalBody input[type=password] >> nth=0', 'premier-essai');
  await page.fill('#modalBody input[type=password] >> nth=1', 'premier-essai');
  session.answerDialog('save', output);
  await page.click('#modalActions >> text=Choisir le fichier…');
  await page.waitForSelector('#modalBody >> text=Nouveau fichier créé');
  await idle(page);
  assert.match(
    await session.text('#modalBody .note'),
    /^La table de correspondance n'a pas pu être enregistrée \(.+\)\. Enregistrez-la maintenant, protégée par un mot de passe : sans elle, impossible de retrouver les vraies informations\.$/,
  );
  assert.deepEqual(await buttons(page), [
    'Enregistrer avec mot de passe…',
    'Sans mot de passe (CSV)…',
    'Fermer',
  ]);
  assert.equal(fs.readFileSync(output, 'utf8').includes('BERTRAND'), false);

  const csv = path.join(docs.folder, 'lettre-pseudonymise-table.csv');
  session.answerDialog('message', 'Yes');
  session.answerDialog('save', csv);
  session.answerDialog('message', 'Ok');
  const asked = session.asked.length;
  await page.click('#modalActions >> text=Sans mot de passe (CSV)…');
  await settleUntil(session, () => session.asked.length === asked + 3);
  assert.deepEqual(
    session.asked.slice(-3).map(({ command, args }) => [command, args.message ?? args]),
    [
      [
        'message',
        'Sans mot de passe, toute personne qui ouvre ce fichier peut lire les vraies informations. Il est plus sûr de le protéger par un mot de passe. Continuer quand même ?',
      ],
      ['save', { defaultPath: csv, filters: [{ name: 'CSV', extensions: ['csv'] }] }],
      ['message', 'Table de correspondance enregistrée, sans mot de passe.'],
    ],
  );
  assert.match(fs.readFileSync(csv, 'utf8'), /\[PERSONNE_1\].*Claire BERTRAND/);
  assert.equal(
    await session.text('#modalBody h2'),
    'Nouveau fichier créé',
    'the result stays open',
  );

  await page.click('#modalActions >> text=Enregistrer avec mot de passe…');
  assert.equal(await session.text('#modalBody h2'), 'Protéger la table de correspondance');
  const password = 'second-essai';
  await page.fill('#modalBody input[type=password] >> nth=0', 'court');
  await page.click('#modalActions >> text=Continuer');
  assert.equal(
    await session.text('#modalBody .err'),
    'Le mot de passe doit contenir au moins 8 caractères.',
  );
  await page.fill('#modalBody input[type=password] >> nth=0', password);
  await page.fill('#modalBody input[type=password] >> nth=1', password);
  const table = path.join(docs.folder, 'lettre-table.zptable');
  session.answerDialog('save', table);
  const held = session.hold('enregistrer_table');
  await page.press('#modalBody input[type=password] >> nth=1', 'Enter');
  await held.reached;
  assert.equal(await session.text('#busyText'), 'Chiffrement de la table…');
  assert.equal(
    session.asked.at(-1).args.defaultPath,
    path.join(docs.folder, 'lettre-pseudonymise-table.zptable'),
  );
  held.release();
  // The table's key derivation is made to be slow.
  await page.waitForSelector('#modalBody >> text=Table de correspondance enregistrée', {
    timeout: LONG_STEP_DEADLINE,
  });
  assert.equal(
    await session.text('#modalBody p'),
    'lettre-table.zptable est protégée par votre mot de passe.',
  );
  assert.deepEqual(session.callsOf('enregistrer_table').at(-1).args, {
    destination: table,
    motDePasse: password,
  });
  assert.ok(fs.statSync(table).size > 0);
  await page.click('#modalActions >> text=Fermer');
  const left = await page.evaluate(
    () =>
      document.body.innerHTML +
      [...document.querySelectorAll('input')].map((i) => i.value).join('|'),
  );
  assert.equal(left.includes(password), false);
});
