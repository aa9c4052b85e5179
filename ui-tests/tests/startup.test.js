// Start-up: the home screen, and the terms of use asked once per version.
'use strict';

const { execFileSync } = require('node:child_process');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser, sharedHome, TERMS_VERSION } = require('../lib/session');

after(closeBrowser);

const HOME_TEXTS = {
  '#drop h1': 'Un ou plusieurs documents',
  '#homeSub':
    "Glissez vos fichiers dans ce cadre : chacun s'ouvre dans un onglet. Vérifiez les informations " +
    'repérées, puis créez les nouveaux fichiers en une seule fois. En mode Pseudonymiser, chaque ' +
    'document a sa propre table de correspondance, protégée par un seul mot de passe.',
  '#homeSub b': 'Pseudonymiser',
  '.drop-zone p': 'PDF, Word, Excel, PowerPoint, texte ou image',
  '#btnOpen2': 'Ouvrir des documents…',
  '#lnkExample': 'Essayer avec un exemple fictif',
  '#lnkTour': 'Visite guidée',
  '.home-links': 'Essayer avec un exemple fictif · Visite guidée',
  '.promises li:nth-child(1)': 'Traitement 100 % local : aucune donnée ne quitte cet ordinateur.',
  '.promises li:nth-child(2)':
    "Ce que vous cachez est vraiment effacé, et l'app le vérifie pour vous.",
  '.promises li:nth-child(3)': "Le document d'origine n'est jamais modifié.",
  title: 'Zephane',
  '.brand b': 'Zephane',
};

test('the home screen shows its texts, with nothing to export', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  for (const [selector, text] of Object.entries(HOME_TEXTS)) {
    assert.equal(await session.text(selector), text, selector);
  }
  assert.equal(await page.locator('#empty').isVisible(), true);
  assert.equal(await page.locator('#btnExport').isDisabled(), true);
  for (const hidden of [
    '#tabs',
    '#sidebar',
    '#zoombar',
    '#panelToggle',
    '#btnTable',
    '#btnBatch',
    '#modal',
  ]) {
    assert.equal(await page.locator(hidden).isHidden(), true, hidden);
  }
  assert.equal(await page.getAttribute('html', 'lang'), 'fr');
  assert.deepEqual(await segmentState(page, '#viewSwitch'), { Détecté: 'true', Masqué: 'false' });
  assert.deepEqual(await segmentState(page, '#modeSwitch'), {
    Masquer: 'true',
    Pseudonymiser: 'false',
  });
  await session.screenshot('home');
});

async function segmentState(page, group) {
  return page.$$eval(`${group} button`, (buttons) =>
    Object.fromEntries(
      buttons.map((button) => [button.textContent, button.getAttribute('aria-selected')]),
    ),
  );
}

test('the switches select one button each, and the default mode comes from the settings', async (t) => {
  const session = await startSession(t, { storage: { 'zp.mode_defaut': 'pseudonymiser' } });
  const { page } = session;
  assert.deepEqual(await segmentState(page, '#modeSwitch'), {
    Masquer: 'false',
    Pseudonymiser: 'true',
  });
  await page.click('#modeSwitch button:text-is("Masquer")');
  await page.click('#viewSwitch button:text-is("Masqué")');
  assert.deepEqual(await segmentState(page, '#modeSwitch'), {
    Masquer: 'true',
    Pseudonymiser: 'false',
  });
  assert.deepEqual(await segmentState(page, '#viewSwitch'), { Détecté: 'false', Masqué: 'true' });
  assert.deepEqual(await page.evaluate(() => [state.mode, state.view]), ['masquer', 'apercu']);
});

test('a first start asks for the terms of use, refuses an unticked box, then never again', async (t) => {
  const home = sharedHome(t);
  const first = await startSession(t, { home, termsAccepted: false });
  const { page } = first;
  await page.waitForSelector('#modal:not([hidden])');
  assert.equal(await first.text('#modalBody h2'), "Conditions générales d'utilisation");
  assert.equal(
    await first.text('#modalBody h2 + p'),
    'À lire et accepter avant la première utilisation.',
  );
  assert.equal(
    await first.text('.cgu-accept'),
    "J'ai lu et j'accepte les conditions générales d'utilisation.",
  );
  assert.match((await first.text('.cgu-text')).trim(), /^1\. Objet.*Version du 14\/12\/2026$/s);
  assert.deepEqual(
    await page.$$eval('#modalActions button', (buttons) => buttons.map((b) => b.textContent)),
    ['Accepter et continuer'],
  );
  assert.equal(
    await page.locator('#modal').evaluate((modal) => modal.classList.contains('wide')),
    true,
  );
  await first.screenshot('terms-gate');

  // Nothing opens behind the terms, not even a dropped document.
  await first.drop(['/tmp/contrat.pdf']);
  assert.equal(await page.locator('#modalBody .err:not([hidden])').count(), 0);
  await page.click('text=Accepter et continuer');
  // The press says what is missing, under the box to tick.
  assert.equal(
    await first.text('#modalBody .err:not([hidden])'),
    'Pour continuer, cochez la case ci-dessus.',
  );
  assert.equal(
    await page.locator('.cgu-accept').evaluate((line) => line.classList.contains('shake')),
    true,
  );
  await page.waitForFunction(
    () => !document.querySelector('.cgu-accept').classList.contains('shake'),
  );
  assert.equal(await page.locator('#modal').isVisible(), true);
  assert.equal(fs.existsSync(first.host.stateFile()), false);

  await page.check('#cguAccept');
  assert.equal(await page.locator('#modalBody .err:not([hidden])').count(), 0, 'ticked, gone');
  await page.click('text=Accepter et continuer');
  await page.evaluate(() => startupGate);
  assert.equal(await page.locator('#modal').isHidden(), true);
  assert.deepEqual(first.callsOf('ouvrir_document'), []);
  const stored = JSON.parse(fs.readFileSync(first.host.stateFile(), 'utf8'));
  assert.equal(stored.cgu, TERMS_VERSION);
  assert.match(stored.cgu_acceptees_le, /^\d\d\/\d\d\/\d{4} à \d\d:\d\d UTC$/);
  await first.close();

  const second = await startSession(t, { home, termsAccepted: false });
  await second.page.evaluate(() => startupGate);
  assert.equal(await second.page.locator('#modal').isHidden(), true);
  assert.equal(second.callsOf('accepter_cgu').length, 0);
});

test('terms accepted in an older version are asked again', async (t) => {
  const home = sharedHome(t);
  const folder = path.join(home, 'data', 'fr.zephane.Zephane');
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(
    path.join(folder, 'etat.json'),
    JSON.stringify({ cgu: '2025-03-01', cgu_acceptees_le: null }),
  );
  const session = await startSession(t, { home, termsAccepted: false });
  await session.page.waitForSelector('#modal:not([hidden])');
  assert.equal(await session.text('#modalBody h2'), "Conditions générales d'utilisation");
});

test('reloading is refused, and the context menu is kept only in text fields', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  const refused = await page.evaluate(() => {
    const press = (init) => {
      const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
      document.body.dispatchEvent(event);
      return event.defaultPrevented;
    };
    const menu = (target) => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    };
    return {
      f5: press({ key: 'F5' }),
      ctrlR: press({ key: 'r', ctrlKey: true }),
      ctrlShiftR: press({ key: 'R', ctrlKey: true, shiftKey: true }),
      metaR: press({ key: 'r', metaKey: true }),
      plainR: press({ key: 'r' }),
      menuOnPage: menu(document.getElementById('drop')),
      menuInField: menu(document.getElementById('termInput')),
    };
  });
  assert.deepEqual(refused, {
    f5: true,
    ctrlR: true,
    ctrlShiftR: true,
    metaR: true,
    plainR: false,
    menuOnPage: true,
    menuInField: false,
  });
});

test('a state file that is a folder, a pipe or an endless device shows the terms of use', async (t) => {
  for (const make of [
    (file) => fs.mkdirSync(file),
    (file) => execFileSync('mkfifo', [file]),
    (file) => fs.symlinkSync('/dev/zero', file),
  ]) {
    const home = sharedHome(t);
    const file = path.join(home, 'data', 'fr.zephane.Zephane', 'etat.json');
    fs.mkdirSync(path.dirname(file), { recursive: true });
    make(file);
    const session = await startSession(t, { home, termsAccepted: false });
    await session.page.waitForSelector('#modal:not([hidden])');
    assert.equal(await session.text('#modalBody h2'), "Conditions générales d'utilisation");
    await session.close();
  }
});
