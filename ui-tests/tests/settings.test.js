// The settings window: own details and fields saved and applied, the default mode, the tip,
// the terms of use read again, and the update check against a local server.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { textPdf, writeFixture, LETTER } = require('../lib/fixtures');
const { updateServer, closedUpdatePort } = require('../lib/update-server');

after(closeBrowser);

const SEP = '\u001f';
const idle = (page) => page.waitForSelector('#busy', { state: 'hidden' });
const stored = (page, key) => page.evaluate((name) => localStorage.getItem(name), key);

function tempFolder(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-settings-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

async function openSettings(session) {
  await session.page.click('#btnSettings');
  await session.page.waitForSelector('#prefSave');
}

test('the settings are checked, stored and applied at once to the open document', async (t) => {
  const folder = tempFolder(t);
  const pdf = writeFixture(
    folder,
    'Dossier.pdf',
    textPdf([[...LETTER, 'Dossier suivi par Jean Valmont, client n° 44871.']]),
  );
  const session = await startSession(t);
  const { page } = session;
  await session.open(pdf);
  assert.equal(await page.locator('#tip').isVisible(), true);

  await openSettings(session);
  assert.equal(await session.text('#modalBody h2'), 'Paramètres');
  assert.deepEqual(await page.$$eval('.set-card h3', (hs) => hs.map((h) => h.textContent)), [
    'Mes coordonnées',
    'Mes champs',
    'Export et aide',
    'Mises à jour',
    "Conditions générales d'utilisation",
  ]);
  assert.deepEqual(
    await page.$$eval('#modalActions button', (buttons) => buttons.map((b) => b.textContent)),
    ['Fermer'],
  );
  assert.equal(await session.text('#champsList'), "Aucun champ pour l'instant.");
  assert.match(await session.text('#updVersion'), /^Version installée : 0\.6\.0 · Linux\.$/);
  assert.match(
    await session.text('.set-card:nth-of-type(5) .hint'),
    /^Acceptées le \d\d\/\d\d\/\d{4} à \d\d:\d\d UTC \(version du 14\/12\/2026\)\.$/,
  );

  await page.fill('#moiPrenom', ' Jean ');
  await page.fill('#moiNom', 'Valmont');
  await page.fill('#moiAdresse', '8 allée des Tilleuls\n33000 Bordeaux');
  await page.click('text=+ Ajouter un champ');
  assert.equal(
    await page.evaluate(() => document.activeElement.placeholder),
    'Libellé (ex. Numéro client)',
  );
  await page.keyboard.type('Numéro client');
  await page.click('#prefSave');
  assert.equal(
    await session.text('#prefStatus'),
    "Chaque champ a besoin d'un libellé et d'un mot.",
  );
  assert.equal(await page.getAttribute('#prefStatus', 'class'), 'err');
  assert.equal(await stored(page, 'zp.moi'), null);
  assert.equal(session.callsOf('definir_termes').length, 0);

  await page.fill('input[placeholder="Mot qui précède (ex. client)"]', 'client');
  await page.click('text=+ Ajouter un champ');
  await page.check('input[name=modeDefaut][value=pseudonymiser]');
  await page.uncheck('#prefTip');
  await session.screenshot('settings');
  await page.click('#prefSave');
  await page.waitForSelector('#prefStatus.good');
  assert.equal(
    await session.text('#prefStatus'),
    'Réglages enregistrés et appliqués au document ouvert.',
  );

  assert.deepEqual(JSON.parse(await stored(page, 'zp.moi')), {
    prenom: 'Jean',
    nom: 'Valmont',
    societe: '',
    adresse: '8 allée des Tilleuls\n33000 Bordeaux',
    telephone: '',
    email: '',
  });
  // The empty row is dropped, the filled one kept as typed.
  assert.deepEqual(JSON.parse(await stored(page, 'zp.champs')), [
    { libelle: 'Numéro client', mot: 'client' },
  ]);
  assert.equal(await stored(page, 'zp.mode_defaut'), 'pseudonymiser');
  assert.equal(await page.evaluate(() => state.mode), 'masquer', 'the mode of the page stays');
  assert.equal(await stored(page, 'zp.conseil'), '0');
  assert.equal(await page.locator('#tip').isHidden(), true);

  const [search] = session.callsOf('definir_termes');
  for (const term of [
    `personne${SEP}Jean Valmont`,
    `personne${SEP}Valmont`,
    `adresse${SEP}8 allée des Tilleuls`,
    `adresse${SEP}33000 Bordeaux`,
    `champ${SEP}Numéro client|client`,
  ]) {
    assert.ok(search.args.terms.includes(term), term);
  }
  const found = await page.evaluate(() => state.analysis.detections.map((d) => d.text));
  assert.ok(found.includes('Jean Valmont'), found.join(' / '));

  // Closing and opening again shows what was stored; unsaved edits are dropped.
  await page.fill('#moiNom', 'Autre');
  await page.click('#modalActions >> text=Fermer');
  await openSettings(session);
  assert.equal(await page.inputValue('#moiNom'), 'Valmont');
  assert.equal(await page.inputValue('#champsList input >> nth=1'), 'client');
  assert.equal(await page.isChecked('input[name=modeDefaut][value=pseudonymiser]'), true);
  assert.equal(await page.isChecked('#prefTip'), false);
});

test('the terms are read again from the settings, and the window comes back', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  await openSettings(session);
  await page.fill('#moiNom', 'Non enregistré');
  await page.click('text=Relire les CGU');
  assert.equal(await session.text('#modalBody h2'), "Conditions générales d'utilisation");
  assert.match((await session.text('.cgu-text')).trim(), /^1\. Objet.*Version du 14\/12\/2026$/s);
  assert.deepEqual(
    await page.$$eval('#modalActions button', (buttons) => buttons.map((b) => b.textContent)),
    ['Retour aux paramètres'],
  );
  await page.click('text=Retour aux paramètres');
  await page.waitForSelector('#prefSave');
  assert.equal(await page.inputValue('#moiNom'), '');
  await page.click('#prefSave');
  assert.equal(await session.text('#prefStatus'), 'Réglages enregistrés.');
});

const UPDATE_LINK = 'https://zephane.test/telecharger/zephane-0.7.0.deb';
const MARKUP_NOTES = 'Corrections <b>importantes</b>\n<img src=x onerror="window.pwned = 1">';

async function checkUpdate(session) {
  await openSettings(session);
  await session.page.click('#updCheck');
  await session.page.waitForFunction(() => !document.querySelector('#updCheck').disabled);
}

test('an update check finding the installed version shows only its message', async (t) => {
  const env = await updateServer(t, {
    version: '0.6.0',
    notes: MARKUP_NOTES,
    telechargement: UPDATE_LINK,
  });
  const session = await startSession(t, { env });
  const { page } = session;
  await openSettings(session);
  assert.doesNotMatch(await session.text('#updVersion'), /Dernière recherche/);
  const held = session.hold('verifier_mises_a_jour');
  await page.click('#updCheck');
  await held.reached;
  assert.equal(await session.text('#updOut'), 'Recherche…');
  assert.equal(await page.isDisabled('#updCheck'), true);
  held.release();
  await page.waitForFunction(() => !document.querySelector('#updCheck').disabled);
  assert.equal(await session.text('#updOut'), 'Vous avez la dernière version (0.6.0).');
  assert.equal(await page.locator('#updOut .good, #updOut button').count(), 0);

  // The date of the check shows the next time the window opens.
  await page.click('#modalActions >> text=Fermer');
  await openSettings(session);
  assert.match(
    await session.text('#updVersion'),
    /^Version installée : 0\.6\.0 · Linux\. Dernière recherche : \d\d\/\d\d\/\d{4} à \d\d:\d\d UTC\.$/,
  );
});

test('a new version shows its notes and version as text, and its link goes to the host', async (t) => {
  const version = '0.7.0-<i>rc</i>';
  const env = await updateServer(t, {
    version,
    notes: MARKUP_NOTES,
    telechargement: UPDATE_LINK,
  });
  const session = await startSession(t, { env });
  const { page } = session;
  await checkUpdate(session);
  assert.equal(
    await session.text('#updOut .good'),
    `La version ${version} est disponible (vous avez la 0.6.0).`,
  );
  assert.equal(await page.locator('#updOut .upd-notes').textContent(), MARKUP_NOTES);
  assert.equal(await page.locator('#updOut b, #updOut i, #updOut img').count(), 0);
  assert.equal(await session.text('#updOut button'), `Télécharger la version ${version}`);
  await session.screenshot('settings-update');

  await page.click('#updOut button');
  await page.waitForSelector('#modalBody h2:text-is("Lien")');
  assert.deepEqual(session.callsOf('ouvrir_lien'), [
    { command: 'ouvrir_lien', args: { url: UPDATE_LINK } },
  ]);
  assert.notEqual(await session.text('.error-text'), '');
  assert.equal(await page.evaluate(() => window.pwned), undefined);
});

test('an update server that cannot be reached is said in the card', async (t) => {
  const session = await startSession(t, { env: await closedUpdatePort() });
  await checkUpdate(session);
  assert.equal(
    await session.text('#updOut .err'),
    'Serveur des mises à jour injoignable. Vérifiez la connexion Internet, puis réessayez.',
  );
  assert.equal(fs.existsSync(session.host.stateFile()), true);
  const user = JSON.parse(fs.readFileSync(session.host.stateFile(), 'utf8'));
  assert.equal(user.derniere_verification, null, 'a failed check is not recorded');
});
