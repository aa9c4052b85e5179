// The two window sizes users have, and a journey's screenshots at both.
'use strict';

const SMALL = { width: 980, height: 620 };
const LARGE = { width: 1320, height: 860 };

/** The page at one size, laid out there before anything is measured or shot. */
async function resize(page, size) {
  await page.setViewportSize(size);
  await page.waitForFunction(
    ([width, height]) => innerWidth === width && innerHeight === height,
    [size.width, size.height],
  );
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

/** Screenshots of the state shown, `name-1320` then `name-980`: the page stays small. */
async function shootBoth(session, name) {
  for (const size of [LARGE, SMALL]) {
    await resize(session.page, size);
    await session.screenshot(`${name}-${size.width}`);
  }
}

module.exports = { SMALL, LARGE, resize, shootBoth };
