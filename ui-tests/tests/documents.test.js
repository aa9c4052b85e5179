// Opening documents in tabs, showing and closing them, against the real host.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { textPdf, writeFixture, LETTER } = require('../lib/fixtures');
const { peopleCsv } = require('../lib/big-fixtures');
const { LARGE, resize, shootBoth } = require('../lib/sizes');

after(closeBrowser);

const SEP = '\u001f';
const PDF_BUSY =
  'Lecture et analyse du document… Les pages scannées sont lues sur cet ordinateur (OCR), comptez quelques secondes par page.';
const OPEN_FILTER = {
  name: 'Documents (PDF, Word, Excel, PowerPoint, texte, images)',
  extensions: [
    'pdf',
    'docx',
    'docm',
    'doc',
    'rtf',
    'odt',
    'xlsx',
    'xlsm',
    'xls',
    'ods',
    'pptx',
    'pptm',
    'txt',
    'csv',
    'tsv',
    'md',
    'png',
    'jpg',
    'jpeg',
    'tif',
    'tiff',
    'webp',
    'bmp',
  ],
};

/** A folder of documents for one test, removed when it ends. */
function documents(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-docs-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  return {
    folder,
    pdf: (name, pages = [LETTER]) => writeFixture(folder, name, textPdf(pages)),
    text: (name, lines = LETTER) => writeFixture(folder, name, lines.join('\n') + '\n'),
  };
}

const tabNames = (page) =>
  page.$$eval('#tabStrip .tab .name', (names) => names.map((n) => n.textContent));
const shownTab = (page) => page.locator('#tabStrip .tab.active .name').textContent();
// The busy mark may not be up yet when a click returns: journeys that need the opened document
// wait for the side panel first.
const idle = (page) => page.waitForSelector('#busy', { state: 'hidden' });

test('a PDF and a text file open through the dialog, each in its tab', async (t) => {
  const docs = documents(t);
  const pdf = docs.pdf('Contrat Bertrand.pdf');
  const txt = docs.text('notes.txt');
  const session = await startSession(t);
  const { page } = session;

  const held = session.hold('ouvrir_document');
  session.answerDialog('open', [pdf]);
  await page.click('#btnOpen2');
  await held.reached;
  assert.equal(await page.locator('#busy').isVisible(), true);
  assert.equal(await page.locator('#busy .ring').isVisible(), true);
  assert.equal(await session.text('#busyText'), PDF_BUSY);
  // The ring and its text come first, the veil over the window for work that lasts; the
  // pointer is held off the page from the start.
  const over = (selector) =>
    page.$eval(selector, (element) => {
      const box = element.getBoundingClientRect();
      return document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2)?.id;
    });
  assert.equal(await over('#lnkTour'), 'busy');
  await session.until(
    'the veil over the window',
    () => page.$eval('#busy', (busy) => getComputedStyle(busy, '::before').backgroundColor),
    'rgba(244, 245, 248, 0.7)',
  );
  await shootBoth(session, 'busy-opening');
  await resize(page, LARGE);
  held.release();
  await idle(page);
  assert.equal(await over('#btnExport'), 'btnExport', 'the page takes the pointer again');

  assert.deepEqual(session.asked, [
    { command: 'open', args: { multiple: true, directory: false, filters: [OPEN_FILTER] } },
  ]);
  assert.deepEqual(session.callsOf('ouvrir_document'), [
    {
      command: 'ouvrir_document',
      args: { path: pdf, termes: [`doctype${SEP}auto`, `profil${SEP}auto`] },
    },
  ]);
  assert.equal(await session.text('#docName'), 'Contrat Bertrand.pdf');
  assert.deepEqual(await tabNames(page), ['Contrat Bertrand.pdf']);
  assert.equal(await page.getAttribute('#tabStrip .tab', 'title'), `${pdf}\nPrêt`);
  assert.equal(await page.locator('#tabStrip .dot').count(), 0, 'no dot with one tab');
  assert.equal(await page.locator('#tabSummary').isHidden(), true);
  for (const shown of ['#tabs', '#sidebar', '#zoombar', '#panelToggle']) {
    assert.equal(await page.locator(shown).isVisible(), true, shown);
  }
  assert.equal(await page.locator('#empty').isHidden(), true);
  assert.equal(await page.locator('#btnExport').isEnabled(), true);
  assert.equal(await page.evaluate(() => document.body.classList.contains('has-tabs')), true);
  assert.equal(
    await session.text('#tip'),
    'Un texte oublié ? Glissez la souris dessus, du premier au dernier mot : il rejoint « Ajout », avec toutes ses ' +
      "occurrences. Pour une image, une signature ou un logo, tracez un cadre en partant d'un espace vide.",
  );
  const ticked = await page.evaluate(() => state.analysis.detections.filter((d) => isOn(d)).length);
  assert.ok(ticked > 0, 'the letter has detections ticked by default');
  assert.equal(await session.text('#tabStrip .tab .count'), String(ticked));
  await session.screenshot('one-document');

  const heldText = session.hold('ouvrir_document');
  session.answerDialog('open', [txt]);
  await page.keyboard.press('Control+o');
  await heldText.reached;
  assert.equal(await session.text('#busyText'), 'Lecture et analyse du document…');
  heldText.release();
  await idle(page);
  assert.deepEqual(await tabNames(page), ['Contrat Bertrand.pdf', 'notes.txt']);
  assert.equal(await shownTab(page), 'notes.txt');
  assert.equal(await session.text('#docName'), 'notes.txt');
  assert.equal(
    await session.text('#tip'),
    'Un texte oublié ? Sélectionnez-le à la souris dans le texte : il est ajouté aussitôt. Cliquez sur un passage ' +
      'surligné pour le masquer ou non.',
  );
  assert.deepEqual(
    await page.$$eval('#tabStrip .dot', (dots) => dots.map((d) => d.getAttribute('aria-label'))),
    ['Prêt', 'Prêt'],
  );
  assert.equal(await session.text('#tabCounts'), '2 prêt(s)');
  assert.equal(await session.text('#btnExportAll'), 'Exporter les 2 documents…');
  assert.equal(
    await page.getAttribute('#btnExportAll', 'title'),
    'Créer les nouveaux fichiers en une fois : tous les onglets, ou ceux que vous choisissez',
  );
  assert.equal(await page.getAttribute('#tabAdd', 'title'), "Ouvrir d'autres documents");
});

test('the fictional sample opens from the home link', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  const held = session.hold('ouvrir_exemple');
  await page.click('#lnkExample');
  await held.reached;
  assert.equal(await session.text('#busyText'), 'Lecture et analyse du document…');
  held.release();
  await idle(page);
  assert.deepEqual(session.callsOf('ouvrir_exemple'), [
    { command: 'ouvrir_exemple', args: { termes: [`doctype${SEP}auto`, `profil${SEP}auto`] } },
  ]);
  assert.equal(await session.text('#docName'), 'Exemple fictif.pdf');
  assert.deepEqual(await tabNames(page), ['Exemple fictif.pdf']);
  assert.equal(await page.evaluate(() => state.doc.example), true);
});

test('the same file opened twice keeps one tab and says so', async (t) => {
  const pdf = documents(t).pdf('Contrat.pdf');
  const session = await startSession(t);
  const { page } = session;
  await session.open(pdf);
  session.answerDialog('open', [pdf]);
  assert.equal(
    await session.toastOf(() => page.click('#tabAdd')),
    '« Contrat.pdf » est déjà ouvert.',
  );
  assert.deepEqual(await tabNames(page), ['Contrat.pdf']);
  assert.equal(await page.locator('#toast').isVisible(), true);
});

test('three files open one after the other; tabs go round with Ctrl+Tab and close in order', async (t) => {
  const docs = documents(t);
  const files = [docs.pdf('Acte.pdf'), docs.text('Courrier.txt'), docs.text('Relevé.md')];
  const session = await startSession(t);
  const { page } = session;

  const held = session.hold('ouvrir_document');
  session.answerDialog('open', files);
  await page.click('#btnOpen2');
  await held.reached;
  assert.equal(await session.text('#busyText'), 'Ouverture des documents : 1 sur 3…');
  held.release();
  await page.waitForFunction(
    () => state.tabs.length === 3 && document.getElementById('busy').hidden,
  );
  assert.equal(
    await session.text('#toast'),
    '3 documents ouverts. Quand tout est prêt, cliquez sur « Exporter les 3 documents ».',
  );
  assert.deepEqual(await tabNames(page), ['Acte.pdf', 'Courrier.txt', 'Relevé.md']);
  assert.equal(await session.text('#tabCounts'), '3 prêt(s)');
  await session.screenshot('three-tabs');

  assert.equal(await shownTab(page), 'Relevé.md');
  await page.keyboard.press('Control+Tab');
  await page.waitForFunction(() => state.doc.name === 'Acte.pdf');
  await page.keyboard.press('Control+Shift+Tab');
  await page.waitForFunction(() => state.doc.name === 'Relevé.md');
  await page.click('#tabStrip .tab:nth-child(2) .name');
  await page.waitForFunction(() => state.doc.name === 'Courrier.txt');
  assert.equal(await session.text('#docName'), 'Courrier.txt');

  // Closing the shown tab shows the one that followed it; at the end of the list, the one before.
  const close = async (name) => {
    await page.click(`#tabStrip .tab:has(.name:has-text("${name}")) .close`);
    await page.waitForFunction((gone) => !state.tabs.some((tab) => tab.doc.name === gone), name);
    await session.settle();
  };
  await close('Courrier.txt');
  assert.equal(await shownTab(page), 'Relevé.md');
  await close('Relevé.md');
  assert.equal(await shownTab(page), 'Acte.pdf');
  assert.equal(await page.locator('#tabSummary').isHidden(), true);
  await close('Acte.pdf');
  assert.equal(await page.locator('#tabs').isHidden(), true);
  assert.equal(await page.locator('#empty').isVisible(), true);
  assert.equal(await page.locator('#sidebar').isHidden(), true);
  assert.equal(await page.locator('#btnExport').isDisabled(), true);
  assert.equal(await session.text('#docName'), '');
  assert.equal(session.callsOf('fermer_document').length, 3);
});

test('a tab left while the settings changed searches again when it is shown', async (t) => {
  const docs = documents(t);
  const session = await startSession(t);
  const { page } = session;
  session.answerDialog('open', [docs.text('Premier.txt'), docs.text('Second.txt')]);
  await page.click('#btnOpen2');
  await page.waitForFunction(
    () => state.tabs.length === 2 && document.getElementById('busy').hidden,
  );
  assert.deepEqual(session.callsOf('definir_termes'), []);

  await page.evaluate(() => localStorage.setItem('zp.moi', JSON.stringify({ nom: 'Bertrand' })));
  await page.keyboard.press('Control+Tab');
  await page.waitForFunction(() => state.doc.name === 'Premier.txt');
  await session.settle();
  const terms = [
    `doctype${SEP}auto`,
    `profil${SEP}auto`,
    `personne${SEP}Bertrand`,
    `personne${SEP}Bertrand`,
  ];
  assert.deepEqual(session.callsOf('definir_termes'), [
    { command: 'definir_termes', args: { terms } },
  ]);
  assert.equal(await page.locator('#busy').isHidden(), true);
  assert.equal(await page.evaluate(() => findTab(state.active).settings === settingsKey()), true);

  // Shown again with the same settings, the tab is not searched a second time.
  await page.keyboard.press('Control+Tab');
  await page.waitForFunction(() => state.doc.name === 'Second.txt');
  await session.settle();
  assert.equal(session.callsOf('definir_termes').length, 2, 'the second tab is searched once too');
  await page.keyboard.press('Control+Tab');
  await page.waitForFunction(() => state.doc.name === 'Premier.txt');
  await session.settle();
  assert.equal(session.callsOf('definir_termes').length, 2);
});

/** Whether two boxes of the page share any point. */
const overlap = (a, b) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

for (const { scans, text } of [
  {
    scans: 1,
    text: "2 documents ouverts. 1 est à vérifier en priorité (pastille orange sur l'onglet). Quand tout est prêt, cliquez sur « Exporter les 2 documents ».",
  },
  {
    scans: 2,
    text: "3 documents ouverts. 2 sont à vérifier en priorité (pastille orange sur l'onglet). Quand tout est prêt, cliquez sur « Exporter les 3 documents ».",
  },
]) {
  test(`the several-files toast with ${scans} tab(s) to check, clear of the panel and the zoom bar at the smallest size`, async (t) => {
    const docs = documents(t);
    const icon = fs.readFileSync(path.join(__dirname, '../../ui/icon.png'));
    const pictures = Array.from({ length: scans }, (_, i) =>
      writeFixture(docs.folder, `scan-${i + 1}.png`, icon),
    );
    const session = await startSession(t);
    const { page } = session;
    await page.setViewportSize({ width: 980, height: 620 });
    session.answerDialog('open', [docs.text('Courrier.txt'), ...pictures]);
    await page.click('#btnOpen2');
    await page.waitForFunction(
      (n) => state.tabs.length === n && document.getElementById('busy').hidden,
      scans + 1,
    );
    // Longer than other toasts may be, it is said whole.
    assert.equal(await session.text('#toast'), text);
    const toast = await page.locator('#toast').boundingBox();
    assert.equal(overlap(toast, await page.locator('#sidebar').boundingBox()), false);
    assert.equal(overlap(toast, await page.locator('#zoombar').boundingBox()), false);
    await session.screenshot(`toast-several-files-${scans}`);
  });
}

test('an image tab is marked for checking until the user looks at it', async (t) => {
  const docs = documents(t);
  const scan = writeFixture(
    docs.folder,
    'scan.png',
    fs.readFileSync(path.join(__dirname, '../../ui/icon.png')),
  );
  const session = await startSession(t);
  const { page } = session;
  session.answerDialog('open', [docs.text('Courrier.txt'), scan]);
  await page.click('#btnOpen2');
  await page.waitForFunction(
    () => state.tabs.length === 2 && document.getElementById('busy').hidden,
  );
  const dots = () =>
    page.$$eval('#tabStrip .dot', (list) =>
      list.map((dot) => [dot.className, dot.getAttribute('aria-label')]),
    );
  assert.deepEqual(await dots(), [
    ['dot ok', 'Prêt'],
    ['dot check', 'À vérifier'],
  ]);
  assert.equal(await session.text('#tabCounts'), '1 prêt(s) · 1 à vérifier');
  assert.equal(
    await page.getAttribute('#tabStrip .tab:nth-child(2)', 'title'),
    `${scan}\nÀ vérifier : document scanné, ou informations dont l'app n'est pas sûre`,
  );
  await page.click('#tabStrip .tab:nth-child(2) .name');
  assert.deepEqual(await dots(), [
    ['dot ok', 'Prêt'],
    ['dot ok', 'Prêt'],
  ]);
  assert.equal(await session.text('#tabCounts'), '2 prêt(s)');
});

test('a tab that holds hand-made selections asks before closing', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  await session.open(documents(t).text('Brouillon.txt'));
  await page.evaluate(() => {
    state.analysis.detections.push({
      ...state.analysis.detections[0],
      category: 'manuel',
      id: 'm1',
    });
  });
  session.answerDialog('message', 'No');
  assert.deepEqual(await session.dialogOf('message', () => page.click('#tabStrip .tab .close')), {
    title: 'Zephane',
    kind: 'warning',
    okLabel: 'Fermer',
    cancelLabel: 'Annuler',
    message: 'Fermer « Brouillon.txt » ? Les sélections faites à la main seront perdues.',
    buttons: 'YesNo',
  });
  await session.settle();
  assert.deepEqual(await tabNames(page), ['Brouillon.txt']);
  assert.equal(session.callsOf('fermer_document').length, 0);

  session.answerDialog('message', 'Yes');
  await page.click('#tabStrip .tab .close');
  await page.waitForSelector('#empty:not([hidden])');
  assert.equal(session.callsOf('fermer_document').length, 1);
});

test('a document the host cannot open shows its message and opens no tab', async (t) => {
  const doc = writeFixture(
    documents(t).folder,
    'ancien.doc',
    Buffer.from('\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1', 'latin1'),
  );
  const session = await startSession(t);
  const { page } = session;
  const refusal = await session.host.post({
    module: 'app',
    command: 'ouvrir_document',
    args: { path: doc, termes: [] },
  });
  assert.equal(refusal.ok, false);
  session.answerDialog('open', [doc]);
  await page.click('#btnOpen2');
  await page.waitForSelector('#modal:not([hidden])');
  assert.equal(await session.text('#modalBody h2'), "Impossible d'ouvrir ce document");
  assert.equal(await session.text('.error-text'), refusal.error);
  assert.equal(await page.locator('#busy').isHidden(), true);
  await session.screenshot('open-error');
  await page.click('text=Fermer');
  assert.equal(await page.locator('#tabs').isHidden(), true);
  assert.equal(await page.locator('#empty').isVisible(), true);
});

test('seven tabs make the strip dense: only the shown tab keeps its count', async (t) => {
  const docs = documents(t);
  const files = Array.from({ length: 7 }, (_, i) => docs.text(`note-${i + 1}.txt`));
  const session = await startSession(t);
  const { page } = session;
  session.answerDialog('open', files);
  await page.click('#btnOpen2');
  await page.waitForFunction(
    () => state.tabs.length === 7 && document.getElementById('busy').hidden,
  );
  assert.equal(
    await page.locator('#tabStrip').evaluate((strip) => strip.classList.contains('dense')),
    true,
  );
  const counts = await page.$$eval('#tabStrip .tab', (tabs) =>
    tabs.map((tab) => getComputedStyle(tab.querySelector('.count')).display !== 'none'),
  );
  assert.deepEqual(counts, [false, false, false, false, false, false, true]);
  const shown = await page.locator('#tabStrip .tab.active').boundingBox();
  const strip = await page.locator('#tabStrip').boundingBox();
  assert.ok(
    shown.x >= strip.x && shown.x + shown.width <= strip.x + strip.width + 1,
    'the shown tab is in view',
  );
});

test('names of converted workbooks tell what they became', async (t) => {
  const session = await startSession(t);
  const titles = await session.page.evaluate(() => [
    docTitle({ name: 'Budget.ods', converted: true }, { format: 'xlsx' }),
    docTitle({ name: 'Budget.xls', converted: true }, { format: 'docx' }),
    docTitle({ name: 'Budget.xlsx', converted: false }, { format: 'xlsx' }),
  ]);
  assert.deepEqual(titles, [
    'Budget.ods (converti en Excel .xlsx)',
    'Budget.xls (converti en Word .docx)',
    'Budget.xlsx',
  ]);
});

test('the side panel folds with its toggle or Ctrl+\\, and the choice is kept', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  session.answerDialog('open', [documents(t).text('notes.txt')]);
  await page.click('#btnOpen2');
  await page.waitForSelector('#sidebar', { state: 'visible' });
  await idle(page);
  const toggle = () =>
    page.$eval('#panelToggle', (b) => [
      b.textContent,
      b.title,
      b.getAttribute('aria-label'),
      localStorage.getItem('zp.panneau'),
    ]);
  assert.deepEqual(await toggle(), [
    '‹',
    'Masquer le panneau (Ctrl \\)',
    'Masquer le panneau',
    null,
  ]);
  await page.keyboard.press('Control+Backslash');
  assert.equal(await page.locator('#sidebar').isHidden(), true);
  assert.deepEqual(await toggle(), [
    '›',
    'Afficher le panneau (Ctrl \\)',
    'Afficher le panneau',
    'ferme',
  ]);
  await page.click('#panelToggle');
  assert.equal(await page.locator('#sidebar').isVisible(), true);
  assert.deepEqual(await toggle(), [
    '‹',
    'Masquer le panneau (Ctrl \\)',
    'Masquer le panneau',
    'ouvert',
  ]);
});

test('a panel folded at the last start stays folded, and shortcuts wait while a dialog is open', async (t) => {
  const session = await startSession(t, { storage: { 'zp.panneau': 'ferme' } });
  const { page } = session;
  assert.equal(await page.evaluate(() => document.body.classList.contains('panel-closed')), true);
  assert.equal(await page.textContent('#panelToggle'), '›');
  await page.evaluate(() => {
    errorModal('Essai', 'Un dialogue est ouvert.');
  });
  await page.keyboard.press('Control+o');
  await session.settle();
  assert.deepEqual(session.asked, [], 'no open dialog while another dialog shows');
  const reload = await page.evaluate(() => {
    const event = new KeyboardEvent('keydown', { key: 'F5', bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    return event.defaultPrevented;
  });
  assert.equal(reload, true);
});

test('a list scrolled to its end stays so in its own tab, and goes with it when it is closed', async (t) => {
  const docs = documents(t);
  const [first, second] = ['premiers.csv', 'seconds.csv'].map((name) =>
    writeFixture(docs.folder, name, peopleCsv(500)),
  );
  const session = await startSession(t);
  const { page } = session;
  const emails = page.locator('#groups .group[data-group="email"]');
  const rowsShown = () => emails.locator('.item').count();
  await session.open(first);
  await emails.locator('.group-name').click();
  assert.equal(await rowsShown(), 200, 'a group shows its first 200 entities');
  await session.scrollGroupToEnd('email');
  assert.equal(await rowsShown(), 500);

  await session.open(second);
  await emails.locator('.group-name').click();
  assert.equal(await rowsShown(), 200, "another tab's list starts at its first slice");
  await page.click('#tabStrip .tab:has-text("premiers.csv")');
  await session.idle();
  assert.equal(await rowsShown(), 500, 'the first tab keeps its list as it was');

  // Closed, and the same file opened again: nothing of the closed tab comes back.
  await page.click('#tabStrip .tab:has-text("premiers.csv") .close');
  await session.idle();
  await session.open(first);
  assert.equal(await page.locator('#groups .group.closed[data-group="email"]').count(), 1);
  await emails.locator('.group-name').click();
  assert.equal(await rowsShown(), 200);
});
