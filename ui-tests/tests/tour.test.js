// The guided tours: the welcome tour after the terms of use, the document tour on the first
// document, their buttons and keys, and the card kept inside the window.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, test } = require('node:test');
const { startSession, closeBrowser } = require('../lib/session');
const { textPdf, writeFixture, LETTER } = require('../lib/fixtures');

after(closeBrowser);

const ROOT = path.resolve(__dirname, '../..');
const WORD = path.join(ROOT, 'app/tests/fixtures/convocation.docx');
const NOT_SEEN = { 'zp.visite.accueil': null, 'zp.visite.document': null };

const flag = (page, kind) => page.evaluate((key) => localStorage.getItem(key), `zp.visite.${kind}`);
const footer = (page) =>
  page.$$eval('.tour-foot button', (buttons) => buttons.map((b) => b.textContent));

/** The step shown: its header and title. */
async function shownStep(session) {
  return [await session.text('.tour-head'), await session.text('.tour-card h3')];
}

/**
 * Waits until the card lies inside the window with its 12-pixel margins: it is placed again
 * once its target has scrolled into view.
 */
function assertCardInside(session, where) {
  return session.until(
    `${where}: the card inside the window`,
    () =>
      session.page.evaluate(() => {
        const r = document.querySelector('.tour-card').getBoundingClientRect();
        const m = 11.5;
        const inside =
          r.left >= m && r.right <= innerWidth - m && r.top >= m && r.bottom <= innerHeight - m;
        return {
          inside,
          card: [r.left, r.top, r.right, r.bottom],
          window: [innerWidth, innerHeight],
        };
      }),
    (seen) => seen.inside,
  );
}

/**
 * Waits until the spotlight's target shows inside its visible band: it moves there in a short
 * transition.
 */
function assertTargetShown(session, where) {
  return session.until(
    `${where}: the spotlight shows its target`,
    () =>
      session.page.evaluate(() => {
        const spot = document.querySelector('.tour-spot');
        if (spot.hidden) return { shown: true };
        const r = spot.getBoundingClientRect();
        const shown = r.top >= 0 && r.bottom <= innerHeight && r.height > 12;
        return { shown, spot: [r.top, r.bottom] };
      }),
    (seen) => seen.shown,
  );
}

/**
 * Resolves once the page's timers of `ms` or less, set before this call, have run: a tour
 * that such a timer would start has shown by then.
 */
const pastPageTimers = (page, ms) =>
  page.evaluate(
    (delay) => new Promise((resolve) => setTimeout(() => requestAnimationFrame(resolve), delay)),
    ms,
  );

test('the welcome tour waits for the terms, walks its five steps, and Escape ends it', async (t) => {
  const session = await startSession(t, { termsAccepted: false, storage: NOT_SEEN });
  const { page } = session;
  await page.waitForSelector('#modal:not([hidden])');
  // The tour would start 400 ms after the page has started.
  await pastPageTimers(page, 400);
  assert.equal(await page.locator('.tour-card').count(), 0, 'no tour over the terms');
  await page.check('#cguAccept');
  await page.click('text=Accepter et continuer');
  const accepted = Date.now();
  await page.waitForSelector('.tour-card');
  assert.ok(Date.now() - accepted >= 350, 'the tour starts 400 ms after the gate');

  assert.deepEqual(await shownStep(session), ['Visite guidée · 1 / 5', 'Bienvenue dans Zephane']);
  assert.equal(await page.locator('.tour-card.centred').count(), 1);
  assert.equal(await page.locator('.tour-spot').isHidden(), true);
  assert.equal(await page.locator('.tour-dots span.on').count(), 1);
  assert.deepEqual(await footer(page), ['Passer', 'Suivant']);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Suivant');
  await session.screenshot('tour-welcome-1');

  await page.keyboard.press('ArrowLeft');
  assert.equal((await shownStep(session))[0], 'Visite guidée · 1 / 5', 'left on the first');
  await page.click('.tour-foot >> text=Suivant');
  assert.deepEqual(await shownStep(session), [
    'Visite guidée · 2 / 5',
    'Un ou plusieurs documents',
  ]);
  assert.deepEqual(await footer(page), ['Passer', 'Précédent', 'Suivant']);
  assert.equal(await page.locator('.tour-spot').isVisible(), true);
  await assertCardInside(session, 'step 2');
  await session.screenshot('tour-welcome-2');

  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await shownStep(session), ['Visite guidée · 3 / 5', 'Deux façons de traiter']);
  await page.keyboard.press('ArrowLeft');
  assert.equal((await shownStep(session))[1], 'Un ou plusieurs documents');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await shownStep(session), ['Visite guidée · 4 / 5', 'Restaurer']);
  await assertCardInside(session, 'step 4');
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await shownStep(session), ['Visite guidée · 5 / 5', 'Essayez sur un exemple']);
  assert.deepEqual(await footer(page), ['Plus tard', 'Précédent', "Ouvrir l'exemple"]);
  assert.equal(await flag(page, 'accueil'), null);

  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.tour').count(), 0);
  assert.equal(await flag(page, 'accueil'), '1');
  assert.equal(await flag(page, 'document'), null);
});

test('a seen welcome tour does not start again, and the link replays it', async (t) => {
  const session = await startSession(t);
  const { page } = session;
  // The session starts once the terms' gate has opened: the tour would start 400 ms later.
  await pastPageTimers(page, 400);
  assert.equal(await page.locator('.tour').count(), 0);
  await page.click('#lnkTour');
  assert.equal((await shownStep(session))[0], 'Visite guidée · 1 / 5');
  await page.click('text=Passer');
  assert.equal(await page.locator('.tour').count(), 0);
});

test("the welcome tour's last step opens the sample and its document tour", async (t) => {
  const session = await startSession(t, { storage: NOT_SEEN });
  const { page } = session;
  await page.waitForSelector('.tour-card');
  for (let step = 1; step < 5; step += 1) await page.keyboard.press('ArrowRight');
  await page.click("text=Ouvrir l'exemple");
  await page.waitForSelector('#busy', { state: 'hidden' });
  assert.equal(await flag(page, 'accueil'), '1');
  assert.equal(session.callsOf('ouvrir_exemple').length, 1);
  await page.waitForSelector('.tour-card');
  assert.match(await session.text('.tour-head'), /^Visite guidée · \d+ \/ 1[45]$/);
  await page.keyboard.press('Escape');
  assert.equal(await flag(page, 'document'), '1');
});

test('the document tour of a Word file skips what is hidden and keeps its card inside the window', async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-tour-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const word = path.join(folder, 'Convocation.docx');
  fs.copyFileSync(WORD, word);
  const pdf = writeFixture(folder, 'Lettre.pdf', textPdf([LETTER]));
  const session = await startSession(t, { storage: { 'zp.visite.document': null } });
  const { page } = session;

  session.answerDialog('open', [word]);
  await page.click('#btnOpen2');
  await page.waitForSelector('.tour-card');
  assert.deepEqual(await shownStep(session), ['Visite guidée · 1 / 14', 'Les données repérées']);
  assert.equal(
    await page.evaluate(() => {
      const spot = document.querySelector('.tour-spot').getBoundingClientRect();
      const view = document.querySelector('#pages .textdoc').getBoundingClientRect();
      return spot.left <= view.left && spot.right >= Math.min(view.right, innerWidth - 8);
    }),
    true,
    'the first step outlines the text view',
  );
  await session.screenshot('tour-document-1');

  const walk = async (label) => {
    const seen = [];
    for (;;) {
      const [head, title] = await shownStep(session);
      seen.push(`${head.replace('Visite guidée · ', '')} ${title}`);
      await assertCardInside(session, `${label} ${title}`);
      await assertTargetShown(session, `${label} ${title}`);
      const buttons = await footer(page);
      if (buttons.includes('Terminer')) return { seen, buttons };
      await page.keyboard.press('ArrowRight');
    }
  };
  const first = await walk('1320×860');
  // In masking mode the table button is hidden: its step is skipped but still counted.
  assert.ok(first.seen.includes('7 / 14 Masquer ou pseudonymiser'), first.seen.join('\n'));
  assert.ok(!first.seen.some((line) => line.includes('La table')), first.seen.join('\n'));
  assert.equal(first.seen.at(-1), "14 / 14 C'est parti");
  assert.deepEqual(first.buttons, ['Précédent', 'Terminer']);
  assert.equal(
    await session.text('.tour-body'),
    'Le bouton ? en haut à droite relance la visite à tout moment.',
  );
  await page.click('text=Terminer');
  assert.equal(await flag(page, 'document'), '1');

  // A smaller window, in pseudonymisation: the table step is shown, every card fits.
  await page.setViewportSize({ width: 980, height: 620 });
  await page.click('#modeSwitch button:text-is("Pseudonymiser")');
  await page.click('#btnHelp');
  const second = await walk('980×620');
  assert.ok(second.seen.includes('8 / 14 La table de correspondance'), second.seen.join('\n'));
  const term = second.seen.find((line) => line.endsWith('Un nom oublié ?'));
  assert.ok(term, second.seen.join('\n'));
  await page.keyboard.press('ArrowLeft');
  assert.notEqual((await shownStep(session))[1], "C'est parti");
  await session.screenshot('tour-document-small');
  await page.keyboard.press('Escape');

  // A second document does not bring the tour back.
  session.answerDialog('open', [pdf]);
  await page.click('#tabAdd');
  await page.waitForSelector('#tabStrip .tab:nth-child(2)');
  await session.idle();
  assert.equal(await page.locator('.tour').count(), 0);
});
