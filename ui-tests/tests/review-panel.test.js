// The review panel: the summary, the list of detections with its ticks, the added terms,
// the pseudonym preview and the document block, against the real host.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { textPdf, writeFixture } = require('../lib/fixtures');

after(closeBrowser);

const SEP = '\u001f';
const CONTRACT = [
  'Contrat entre ACME et Madame Claire BERTRAND',
  'Courriel : claire.bertrand@exemple.fr',
  'Signé à Lyon par Madame Claire BERTRAND',
];

function folder(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-rp-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

async function openFile(session, file) {
  session.answerDialog('open', [file]);
  await session.page.click('#btnOpen2');
  await session.page.waitForFunction(
    (name) => state.doc?.name === name && document.getElementById('busy').hidden,
    path.basename(file),
  );
  await session.settle();
}

const idle = async (session) => {
  await session.page.waitForSelector('#busy', { state: 'hidden' });
  await session.settle();
};
const toBeMasked = async (session) => Number(await session.text('#summary .stat b'));
const countOf = (page, filter) => page.evaluate(`state.analysis.detections.filter(${filter}).length`);

test('ticks in the list, the links, an added term and the pseudonym preview', async (t) => {
  const pdf = writeFixture(folder(t), 'Contrat.pdf', textPdf([CONTRACT, ['Madame Claire BERTRAND']]));
  const session = await startSession(t);
  const { page } = session;
  await openFile(session, pdf);

  // Every group starts folded; a click on its head unfolds it, another folds it again.
  const groups = page.locator('#groups .group');
  assert.ok((await groups.count()) >= 2);
  assert.equal(await page.locator('#groups .group:not(.closed)').count(), 0);
  const persons = page.locator('#groups .group[data-group="personne"]');
  await persons.locator('.group-name').click();
  assert.equal(await persons.getAttribute('class'), 'group');
  await persons.locator('.group-name').click();
  assert.equal(await persons.getAttribute('class'), 'group closed');
  await persons.locator('.group-name').click();

  // The name is one entity with its occurrences on both pages.
  const entity = persons.locator('.item.entity');
  assert.equal(await entity.locator('.badge').textContent(), '×3');
  assert.equal(await entity.locator('.place').textContent(), 'p. 1, 2');
  assert.equal(await persons.locator('.group-count').textContent(), '1/1');
  await entity.locator('.caret-btn').click();
  assert.equal(await persons.locator('.item.sub').count(), 3);

  // Clicking the entity row walks through its occurrences.
  const ids = await page.evaluate(() =>
    state.analysis.detections.filter((d) => d.category === 'personne').map((d) => d.id),
  );
  for (const id of [...ids, ids[0]]) {
    await persons.locator('.item.entity .item-text').click();
    await page.waitForSelector(`.page .zone.flash[data-id="${id}"]`);
  }

  // Unticking one occurrence: the tile, the tab count and the mark follow.
  const all = await countOf(page, '(d) => true');
  const before = await toBeMasked(session);
  await persons.locator('.item.sub input >> nth=0').click();
  assert.equal(await toBeMasked(session), before - 1);
  assert.equal(await session.text('#tabStrip .tab .count'), String(before - 1));
  assert.equal(await page.locator(`.page .zone.on[data-id="${ids[0]}"]`).count(), 0);
  assert.equal(await page.locator(`.page .zone[data-id="${ids[0]}"]`).count(), 1);
  assert.equal(await persons.locator('.item.sub.off').count(), 1);
  assert.equal(
    await persons.locator('.group-head input').evaluate((box) => box.indeterminate),
    true,
  );

  await page.click('#allOff');
  assert.equal(await toBeMasked(session), 0);
  assert.equal(await page.locator('.page .zone.on').count(), 0);
  await page.click('#allOn');
  assert.equal(await toBeMasked(session), all);
  await page.click('#allSure');
  assert.equal(await toBeMasked(session), await countOf(page, '(d) => !isDoubt(d)'));

  // An added term: its chip, and detections of it that the host found.
  await page.fill('#termInput', 'ACME');
  await page.selectOption('#termCat', 'societe');
  await page.click('#termForm button[type=submit]');
  await idle(session);
  assert.deepEqual(session.callsOf('definir_termes').at(-1).args, {
    terms: [`societe${SEP}ACME`, `doctype${SEP}auto`, `profil${SEP}auto`],
  });
  assert.equal(await page.inputValue('#termInput'), '');
  assert.equal(await session.text('#chips .chip'), 'Société ACME×');
  assert.equal(await page.getAttribute('#chips .chip', 'title'), 'Cliquer pour changer de catégorie');
  const added = await page.evaluate(() =>
    state.analysis.detections
      .filter((d) => d.text === 'ACME')
      .map((d) => [d.category, d.reason.startsWith('Ajouté par vous')]),
  );
  assert.deepEqual(added, [['societe', true]]);
  const companies = page.locator('#groups .group[data-group="societe"]');
  await companies.locator('.group-name').click();
  assert.equal(await companies.locator('.item').count(), 1);
  assert.equal(await companies.locator('.item .mini').textContent(), 'catégorie…');
  // The overrides kept their place: the name's first occurrence stays unticked after "sans les
  // douteux" and the search.
  assert.equal(await toBeMasked(session), await countOf(page, '(d) => isOn(d)'));

  // The preview in pseudonymisation mode shows the labels the export will write.
  await page.click('#modeSwitch button[data-value="pseudonymiser"]');
  await page.click('#viewSwitch button[data-value="apercu"]');
  assert.equal(await session.text('#summary .stat span'), 'à pseudonymiser');
  const idOf = (filter) => page.evaluate(`state.analysis.detections.find(${filter}).id`);
  const email = await idOf("(d) => d.category === 'email'");
  const acme = await idOf("(d) => d.text === 'ACME'");
  assert.equal(await session.text(`.page .zone[data-id="${email}"]`), '[EMAIL_1]');
  assert.equal(await session.text(`.page .zone[data-id="${acme}"]`), '[SOCIETE_1]');
  assert.match(await session.text('#groups .group[data-group="societe"] .item .pseudo'), / → \[SOCIETE_1\]$/);
  assert.equal(await page.locator('#btnTable').isVisible(), true);
  await session.screenshot('review-panel');

  // Removing the chip searches again without the term.
  await page.click('#chips .chip .chip-x');
  await idle(session);
  assert.deepEqual(session.callsOf('definir_termes').at(-1).args, {
    terms: [`doctype${SEP}auto`, `profil${SEP}auto`],
  });
  assert.equal(await page.locator('#chips .chip').count(), 0);
  assert.equal(await countOf(page, "(d) => d.text === 'ACME'"), 0);
});

test('a document without detections, and a search that fails', async (t) => {
  const file = writeFixture(folder(t), 'vide.txt', 'Bonjour à tous.\n');
  const session = await startSession(t);
  const { page } = session;
  await openFile(session, file);
  assert.equal(
    await session.text('#groups'),
    'Aucune donnée détectée automatiquement. Ajoutez des termes ci-dessus.',
  );
  assert.deepEqual(
    await page.$$eval('#summary .stat b', (numbers) => numbers.map((n) => n.textContent)),
    ['0', '0', '●'],
  );

  // The host no longer has the document: the search fails and the list stays as it was.
  const id = await page.evaluate(() => state.active);
  await session.host.invoke('fermer_document', { id });
  await page.fill('#termInput', 'Bonjour');
  await page.click('#termForm button[type=submit]');
  await page.waitForSelector('#modal:not([hidden])');
  assert.equal(await session.text('#modalBody h2'), 'Recherche impossible');
  assert.equal(await session.text('#modalBody .error-text'), 'Aucun document ouvert.');
  assert.equal(await page.locator('#busy').isHidden(), true);
  await page.click('#modalActions button');
  assert.equal(
    await session.text('#groups'),
    'Aucune donnée détectée automatiquement. Ajoutez des termes ci-dessus.',
  );
  assert.deepEqual(await page.evaluate(() => state.terms), ['Bonjour'], 'the term stays added');
});

test('the document block: lists from the host, a profession searched again with its toast', async (t) => {
  const pdf = writeFixture(folder(t), 'Contrat.pdf', textPdf([CONTRACT]));
  const session = await startSession(t, { storage: { 'zp.profil': 'disparu', 'zp.dates': '{"N":"jma","A":"jma"}' } });
  const { page } = session;
  await page.waitForFunction(() => DOCTYPES.length > 0);
  assert.equal(await page.evaluate(() => state.profile), 'auto', 'an unknown stored profession');
  assert.deepEqual(
    await page.evaluate(() => [$('docBody').hidden, $('docLine').hidden]),
    [true, false],
    'folded at start',
  );

  // With no document shown a change only redraws the block.
  await page.evaluate(() => prefSet('zp.bloc_document', 'ouvert'));
  await page.evaluate(() => renderDocBlock());
  assert.equal(await session.text('#docToggle .caret'), '▾');
  // The panel is hidden without a document: the clicks are sent to the buttons themselves.
  await page.dispatchEvent('#dateParts .dp[data-row="N"][data-part="a"]', 'click');
  assert.equal(await page.evaluate(() => localStorage.getItem('zp.dates')), '{"N":"jm","A":"jma"}');
  assert.equal(await page.locator('#toast').isHidden(), true);
  for (const letter of ['j', 'm', 'a']) {
    await page.dispatchEvent(`#dateParts .dp[data-row="A"][data-part="${letter}"]`, 'click');
  }
  assert.equal(
    await session.text('#docLine'),
    'Type non précisé · éléments communs · dates de naissance jour+mois, autres non masquées',
  );
  assert.equal(
    await session.text('#datePartsHint'),
    "Naissance : le jour et le mois ; autres dates : rien. Date entière : un seul pseudonyme [DATE_1], restaurable ; sinon chaque partie a le sien ([ANNEE_1]…).",
  );

  await openFile(session, pdf);
  assert.deepEqual(session.callsOf('ouvrir_document').at(-1).args.termes, [
    `doctype${SEP}auto`,
    `profil${SEP}auto`,
    `dates${SEP}N=jm;A=`,
  ]);
  const profile = await page.evaluate(() => PROFILES[0]);
  await page.selectOption('#profile', profile.id);
  await idle(session);
  assert.equal(await session.text('#toast'), `Métier « ${profile.label} » : ses éléments sont recherchés.`);
  assert.deepEqual(session.callsOf('definir_termes').at(-1).args.terms, [
    `doctype${SEP}auto`,
    `profil${SEP}${profile.id}`,
    `dates${SEP}N=jm;A=`,
  ]);
  assert.equal(await page.evaluate(() => localStorage.getItem('zp.profil')), profile.id);
  assert.equal(await session.text('#profileHint'), profile.summary);
  assert.equal(await page.locator('#fieldChips .pf').count(), profile.fields.length);

  // A field chip switched off is searched no more.
  const chip = page.locator('#fieldChips .pf >> nth=0');
  const chipText = await chip.textContent();
  await chip.click();
  await idle(session);
  assert.equal(await session.text('#toast'), `« ${chipText} » n'est plus recherché.`);
  assert.ok(
    session.callsOf('definir_termes').at(-1).args.terms.includes(`champs_off${SEP}${profile.fields[0].code}`),
  );

  // A type stores its first sub-type, which the sub-type list then shows.
  const type = await page.evaluate(() => DOCTYPES[1]);
  await page.selectOption('#docType', type.id);
  await idle(session);
  assert.equal(await session.text('#toast'), `Type « ${type.label} » : choisissez le sous-type.`);
  assert.equal(await page.evaluate(() => state.docType), type.subtypes[0].id);
  assert.equal(await page.locator('#docSubLabel').isVisible(), true);
  assert.equal(await page.inputValue('#docSub'), type.subtypes[0].id);
  assert.equal(await page.locator('#docSub').isEnabled(), true);
  await session.screenshot('document-block');
});
