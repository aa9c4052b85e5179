// The page's pure helpers, run in the page itself: each a table of cases.
'use strict';

const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');

const SEP = '\u001f';
let session;

// One page serves every table: the helpers change nothing that a later case reads.
before(async () => {
  session = await startSession({ after: () => {} });
});
after(async () => {
  await session.close();
  await closeBrowser();
});

/** Runs `fn(input)` in the page for each case. */
const inPage = (fn, inputs) =>
  session.page.evaluate(([source, list]) => list.map(eval(source)), [String(fn), inputs]);

const SETTINGS_CASES = [
  {
    name: 'defaults send the automatic type and profession only',
    stored: {},
    terms: [`doctype${SEP}auto`, `profil${SEP}auto`],
  },
  {
    name: 'no profession and no type stated send nothing for them',
    stored: { 'zp.profil': '', 'zp.doctype': '' },
    terms: [],
  },
  {
    name: 'a chosen type and profession, fields switched off',
    stored: { 'zp.profil': 'avocat', 'zp.doctype': 'contrat_bail', 'zp.champs_off': 'RG,,TOQUE' },
    terms: [`doctype${SEP}contrat_bail`, `profil${SEP}avocat`, `champs_off${SEP}RG,TOQUE`],
  },
  {
    name: 'both dates whole send no date term',
    stored: { 'zp.profil': '', 'zp.doctype': '', 'zp.dates': '{"N":"jma","A":"jma"}' },
    terms: [],
  },
  {
    name: 'the year of birth dates alone',
    stored: { 'zp.profil': '', 'zp.doctype': '', 'zp.dates': '{"N":"a"}' },
    terms: [`dates${SEP}N=a;A=jma`],
  },
  {
    name: 'unreadable stored values fall back to their defaults',
    stored: {
      'zp.profil': '',
      'zp.doctype': '',
      'zp.dates': '{"N":',
      'zp.moi': 'null',
      'zp.champs': '{"a":1}',
    },
    terms: [],
  },
  {
    name: 'a name of two letters is not sent',
    stored: { 'zp.profil': '', 'zp.doctype': '', 'zp.moi': '{"nom":"Li"}' },
    terms: [],
  },
  {
    name: 'a first name without a name gives one person',
    stored: { 'zp.profil': '', 'zp.doctype': '', 'zp.moi': '{"prenom":"Claire"}' },
    terms: [`personne${SEP}Claire`],
  },
  {
    name: 'a name without a first name gives the same person twice',
    stored: { 'zp.profil': '', 'zp.doctype': '', 'zp.moi': '{"nom":"Bertrand"}' },
    terms: [`personne${SEP}Bertrand`, `personne${SEP}Bertrand`],
  },
  {
    name: 'every personal detail, spaces squeezed, one address term per line',
    stored: {
      'zp.profil': '',
      'zp.doctype': '',
      'zp.moi': JSON.stringify({
        prenom: ' Claire ',
        nom: 'Bertrand',
        societe: 'Cabinet   Bertrand',
        adresse: '12 rue des Lilas\n69003  Lyon\nFrance',
        telephone: '04 72 00 00 00',
        email: 'c.bertrand@exemple.fr',
      }),
      'zp.champs': JSON.stringify([
        { libelle: ' Dossier ', mot: ' Réf. ' },
        { libelle: '', mot: 'n°' },
        { libelle: 'Vide', mot: '  ' },
      ]),
    },
    terms: [
      `personne${SEP}Claire Bertrand`,
      `personne${SEP}Bertrand`,
      `societe${SEP}Cabinet Bertrand`,
      `adresse${SEP}12 rue des Lilas`,
      `adresse${SEP}69003 Lyon`,
      `adresse${SEP}France`,
      `telephone${SEP}04 72 00 00 00`,
      `email${SEP}c.bertrand@exemple.fr`,
      `champ${SEP}Dossier|Réf.`,
    ],
  },
];

test('the terms sent with an opening follow the stored settings', async () => {
  const results = await session.page.evaluate((cases) => {
    const original = { ...state };
    const out = cases.map(({ stored }) => {
      localStorage.clear();
      for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
      Object.assign(state, {
        profile: readProfile(),
        docType: readDocType(),
        fieldsOff: readFieldsOff(),
        dateParts: readDateParts(),
      });
      return { terms: settingsTerms(), key: settingsKey() };
    });
    Object.assign(state, original);
    localStorage.clear();
    return out;
  }, SETTINGS_CASES);
  for (const [i, { name, terms }] of SETTINGS_CASES.entries()) {
    assert.deepEqual(results[i].terms, terms, name);
    assert.equal(results[i].key, terms.join('|'), name);
  }
});

test('preference readers give their defaults for missing or unusable values', async () => {
  const cases = [
    { key: 'zp.profil', stored: null, read: 'auto' },
    { key: 'zp.profil', stored: 'notaire', read: 'notaire' },
    { key: 'zp.doctype', stored: null, read: 'auto' },
    { key: 'zp.champs_off', stored: null, read: [] },
    { key: 'zp.champs_off', stored: ',RG,,TOQUE,', read: ['RG', 'TOQUE'] },
    { key: 'zp.dates', stored: null, read: { N: 'jma', A: 'jma' } },
    { key: 'zp.dates', stored: '{"A":"ma","N":5}', read: { N: 'jma', A: 'ma' } },
    { key: 'zp.dates', stored: '[1]', read: { N: 'jma', A: 'jma' } },
    {
      key: 'zp.moi',
      stored: '{"nom":"X","email":3}',
      read: { prenom: '', nom: 'X', societe: '', adresse: '', telephone: '', email: '' },
    },
    {
      key: 'zp.champs',
      stored: '[{"libelle":"A","mot":"B"},{"libelle":"A"},"x",null]',
      read: [{ libelle: 'A', mot: 'B' }],
    },
    { key: 'zp.mode_defaut', stored: 'pseudonymiser', read: 'pseudonymiser' },
    { key: 'zp.mode_defaut', stored: 'Pseudonymiser', read: 'masquer' },
    { key: 'zp.mode_defaut', stored: null, read: 'masquer' },
  ];
  const results = await session.page.evaluate((list) => {
    const readers = {
      'zp.profil': readProfile,
      'zp.doctype': readDocType,
      'zp.champs_off': () => [...readFieldsOff()],
      'zp.dates': readDateParts,
      'zp.moi': readMoi,
      'zp.champs': readChamps,
      'zp.mode_defaut': readMode,
    };
    return list.map(({ key, stored }) => {
      localStorage.clear();
      if (stored !== null) localStorage.setItem(key, stored);
      const value = readers[key]();
      localStorage.clear();
      return value;
    });
  }, cases);
  for (const [i, { key, stored, read }] of cases.entries())
    assert.deepEqual(results[i], read, `${key} = ${stored}`);
});

test('a term typed again changes its category and moves to the end', async () => {
  const results = await session.page.evaluate(() => {
    const SEP = '\u001f';
    const steps = [
      [[], 'ACME', undefined],
      [['ACME'], ' acme ', 'societe'],
      [['Dupont', `personne${SEP}Marie`], 'marie', 'terme'],
      [[`lieu${SEP}Lyon`, 'Paris'], 'Bordeaux', 'lieu'],
    ];
    return steps.map(([terms, text, cat]) => {
      state.terms = terms;
      putTerm(text, cat);
      const after = state.terms;
      state.terms = [];
      return after;
    });
  });
  assert.deepEqual(results, [
    ['ACME'],
    [`societe${SEP}acme`],
    ['Dupont', 'marie'],
    [`lieu${SEP}Lyon`, 'Paris', `lieu${SEP}Bordeaux`],
  ]);
});

test('path helpers', async () => {
  const cases = [
    ['/home/u/Contrat.PDF', 'pdf', false],
    ['/home/u/archive.tar.gz', 'gz', false],
    ['/home/u/Dossier client', '/home/u/dossier client', true],
    ['/home/u.v/notes', 'v/notes', true],
    ['/home/u/', '/home/u/', true],
    ['/home/u/.cache', 'cache', false],
  ];
  const results = await inPage(
    (p) => [extOf(p), isFolderPath(p)],
    cases.map(([p]) => p),
  );
  for (const [i, [p, ext, folder]] of cases.entries())
    assert.deepEqual(results[i], [ext, folder], p);
});

test('signatures, ticks and colours of detections', async () => {
  const results = await session.page.evaluate(() => {
    const d = (extra) => ({
      page: 0,
      block: null,
      char_start: 3,
      char_end: 9,
      cell: null,
      enabled: true,
      ...extra,
    });
    const overrides = new Map([
      ['0::3:9', false],
      ['1:0:3:9:0!B7', true],
    ]);
    return {
      sigs: [d(), d({ page: 1, block: 0, cell: '0!B7' }), d({ block: 12 })].map((x) => sig(x)),
      ticks: [
        isOn(d(), overrides),
        isOn(d({ page: 1, block: 0, cell: '0!B7', enabled: false }), overrides),
        isOn(d({ enabled: false }), new Map()),
        isOn(d({ block: 4 }), overrides),
      ],
      colours: ['personne', 'zone', 'doute', 'inconnu'].map((key) => [
        colorOf(key),
        softColorOf(key),
      ]),
      cleaned: clean('Claire\n  BERTRAND\r\n\r\n née\tle'),
    };
  });
  assert.deepEqual(results.sigs, ['0::3:9', '1:0:3:9:0!B7', '0:12:3:9']);
  assert.deepEqual(results.ticks, [false, true, false, true]);
  assert.deepEqual(results.colours, [
    ['#2f55d4', 'rgba(47, 85, 212, 0.26)'],
    ['#334155', 'rgba(51, 65, 85, 0.26)'],
    ['#b45309', 'rgba(180, 83, 9, 0.26)'],
    ['#2f55d4', 'rgba(47, 85, 212, 0.26)'],
  ]);
  assert.equal(results.cleaned, 'Claire BERTRAND née\tle');
});

test('password hints', async () => {
  const cases = [
    ['', '', "Choisissez un mot de passe d'au moins 8 caractères.", ''],
    ['', 'abc', 'Encore un peu court : 0 caractère sur 8 minimum.', 'bad'],
    ['a', '', 'Encore un peu court : 1 caractère sur 8 minimum.', 'bad'],
    ['abcdefg', 'abcdefg', 'Encore un peu court : 7 caractères sur 8 minimum.', 'bad'],
    ['😀😀😀😀😀😀😀', '', 'Encore un peu court : 7 caractères sur 8 minimum.', 'bad'],
    ['abcdefgh', '', "C'est bon. Retapez-le dans le second champ.", ''],
    ['abcdefgh', 'abcdefgh', '✓ Les deux mots de passe sont identiques.', 'good'],
    ['abcdefgh', 'abcdefgH', 'Les deux mots de passe ne correspondent pas encore.', 'bad'],
  ];
  const results = await inPage(([a, b]) => passwordHint(a, b), cases);
  for (const [i, [a, b, text, tone]] of cases.entries())
    assert.deepEqual(results[i], { text, tone }, `${a} / ${b}`);
});

test('the dialog fits its password fields with a shared show button and a live hint', async () => {
  const { page } = session;
  await page.evaluate(() => {
    modal(
      [
        el('label', {}, 'Mot de passe', el('input', { attrs: { type: 'password', id: 'pw1' } })),
        el('label', {}, 'Confirmer', el('input', { attrs: { type: 'password', id: 'pw2' } })),
      ],
      [{ label: 'Annuler' }],
    );
  });
  const hint = () => session.text('.pw-hint');
  assert.equal(await hint(), "Choisissez un mot de passe d'au moins 8 caractères.");
  await page.fill('#pw2', 'abc');
  assert.equal(await hint(), 'Encore un peu court : 0 caractère sur 8 minimum.');
  await page.fill('#pw1', 'abcdefgh');
  assert.equal(await hint(), 'Les deux mots de passe ne correspondent pas encore.');
  await page.fill('#pw2', 'abcdefgh');
  assert.equal(await hint(), '✓ Les deux mots de passe sont identiques.');
  await page.locator('.pw-toggle').nth(1).click();
  const shown = () =>
    page.$$eval('#modalBody input, .pw-toggle', (list) =>
      list.map((x) =>
        x.tagName === 'INPUT' ? x.type : `${x.textContent}/${x.getAttribute('aria-label')}`,
      ),
    );
  assert.deepEqual(await shown(), [
    'text',
    'Masquer/Masquer le mot de passe',
    'text',
    'Masquer/Masquer le mot de passe',
  ]);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'pw2');
  await page.locator('.pw-toggle').first().click();
  assert.deepEqual(await shown(), [
    'password',
    'Afficher/Afficher le mot de passe',
    'password',
    'Afficher/Afficher le mot de passe',
  ]);
  await page.click('#modalActions button');
  assert.equal(await page.locator('#modal').isHidden(), true);
});

test('toasts are cut after 140 characters', async () => {
  const cases = ['a'.repeat(140), 'b'.repeat(141), '😀'.repeat(141), '<b>x</b> & "y"'];
  const results = await inPage((message) => {
    toast(message);
    return [
      document.getElementById('toast').textContent,
      document.getElementById('toast').children.length,
    ];
  }, cases);
  assert.deepEqual(results, [
    ['a'.repeat(140), 0],
    ['b'.repeat(137) + '…', 0],
    ['😀'.repeat(137) + '…', 0],
    ['<b>x</b> & "y"', 0],
  ]);
});

test('the error dialog keeps the line breaks of the message', async () => {
  const { page } = session;
  await page.evaluate(() => {
    errorModal('Export impossible', 'Première ligne\nSeconde ligne');
  });
  assert.equal(await session.text('#modalBody h2'), 'Export impossible');
  assert.equal(await session.text('.error-text'), 'Première ligne\nSeconde ligne');
  const box = await page.locator('.error-text').boundingBox();
  const lineHeight = await page
    .locator('.error-text')
    .evaluate((e) => parseFloat(getComputedStyle(e).lineHeight));
  assert.ok(box.height > 1.9 * lineHeight, 'two lines shown');
  assert.deepEqual(
    await page.$$eval('#modalActions button', (b) => b.map((x) => [x.textContent, x.className])),
    [['Fermer', 'btn primary']],
  );
  await page.click('text=Fermer');
  assert.equal(await page.locator('#modal').isHidden(), true);
});
