// Loaded after app.js in the large-workbook window test's program. Once the page has started
// it tells where "Ouvrir des documents…" lies; the test opens the workbook through it and the
// open dialog. The page then tells whether the sheet showed before the rest of its answer
// was read, where the sheet's first detection shows and the count of detections to treat;
// once the test has clicked that detection, the count again; once the test has made the
// window smaller, whether the sheet's pager lies inside the window. An error dialog it shows is
// reported at once. Its reports reach the test as the accepted terms' version in etat.json.
'use strict';

(() => {
  const report = (text) => zephane.invoke('accepter_cgu', { version: `essai;${text}` });
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  // An error the page shows ends the wait, and the test, at once.
  const errorShown = () => {
    const error = document.querySelector('#modal:not([hidden]) .error-text');
    const title = document.querySelector('#modalBody h2')?.textContent;
    return error && `${title} : ${error.textContent}`;
  };
  const until = async (ready) => {
    while (!ready()) {
      const error = errorShown();
      if (error) throw new Error(error);
      await nextFrame();
    }
  };
  const count = () => document.querySelector('#summary .stat b')?.textContent ?? '';
  const inside = (selector) => {
    const box = document.querySelector(selector).getBoundingClientRect();
    const viewer = $('viewer').getBoundingClientRect();
    return box.left >= viewer.left && box.right <= Math.min(viewer.right, window.innerWidth);
  };

  // Before the tour's script reads them: the guided tours count as seen.
  prefSet('zp.visite.accueil', '1');
  prefSet('zp.visite.document', '1');

  const run = async () => {
    await startupGate;
    await nextFrame();
    const button = $('btnOpen2').getBoundingClientRect();
    await report(
      `pret;x=${Math.round(button.left + button.width / 2)};y=${Math.round(button.top + button.height / 2)}`,
    );
    let early = false;
    await until(() => {
      early ||= openingUnderWay() && document.querySelector('.grid .hl') !== null;
      return state.doc && $('busy').hidden && document.querySelector('.grid .hl');
    });
    await nextFrame();
    const box = document.querySelector('.grid .hl').getBoundingClientRect();
    const before = count();
    await report(
      `ouvert;x=${Math.round(box.x + box.width / 2)};y=${Math.round(box.y + box.height / 2)};` +
        `compte=${before};lignes=${document.querySelector('.pager-text').textContent};` +
        `premier_ecran=${early}`,
    );
    await until(() => count() !== before);
    await report(`clique;compte=${count()}`);
    await until(() => window.innerWidth < 1000);
    await nextFrame();
    await report(`reduit;pager=${inside('.pager-text') && inside('.pager button:last-child')}`);
  };

  document.addEventListener('DOMContentLoaded', () =>
    run().catch((error) => report(`erreur=${String(error && error.message ? error.message : error)}`)),
  );
})();
