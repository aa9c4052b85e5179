// Loaded after app.js in the window benchmark's program. Once the page has started it says
// so, with where "Ouvrir des documents…" lies, and waits for the benchmark to open a document
// through that button and the open dialog as a person does. It then reports, in ms since the
// epoch (the benchmark's own clock), when the dialog answered the page, when the opening's
// first part came (its first screen, or the whole of a short answer) and its whole answer,
// when the sheet or the first page showed with its marks and when the rest was drawn, and the
// longest stretch between two of the page's frames from the dialog's answer to that end. Its
// reports reach the benchmark as the accepted terms' version in etat.json.
'use strict';

(() => {
  const report = (text) => zephane.invoke('accepter_cgu', { version: `mesure;${text}` });
  const clock = () => performance.timeOrigin + performance.now();

  // After the next frame is drawn.
  const drawn = () =>
    new Promise((resolve) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(clock());
        channel.port2.postMessage(null);
      }),
    );

  const until = async (ready) => {
    while (!ready()) await new Promise((resolve) => requestAnimationFrame(resolve));
  };

  // Before the tour's script reads them: the guided tours count as seen.
  prefSet('zp.visite.accueil', '1');
  prefSet('zp.visite.document', '1');

  let chosen = null;
  let answered = null;
  const dialogOfPage = openDialog;
  openDialog = async (options) => {
    const paths = await dialogOfPage(options);
    chosen = clock();
    watchFrames();
    return paths;
  };
  // When the opening's answer came, and its first part: its first screen, or all of it.
  let firstPart = null;
  const invokeOfPage = invoke;
  invoke = async (name, args, early) => {
    const ahead =
      early &&
      ((first) => {
        firstPart ??= clock();
        return early(first);
      });
    const value = await invokeOfPage(name, args, ahead);
    if (name === 'ouvrir_document') {
      answered = clock();
      firstPart ??= answered;
    }
    return value;
  };

  // The longest time between two frames, from the dialog's answer until `framesEnd` is set.
  let longest = 0;
  let framesEnd = false;
  const watchFrames = () => {
    let last = clock();
    const frame = () => {
      const now = clock();
      longest = Math.max(longest, now - last);
      last = now;
      if (!framesEnd) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  };

  // The terms of use, accepted as a person does when the page asks for them.
  const acceptTerms = async () => {
    let started = false;
    startupGate.then(() => (started = true));
    await until(() => started || termsGateShown);
    if (started) return;
    $('cguAccept').checked = true;
    actionButton('Accepter et continuer').click();
    await startupGate;
  };

  const sheetShown = () => document.querySelector('.grid .hl') !== null;
  // The first page's picture, and its marks when it has detections.
  const pageShown = () => {
    const page = document.querySelector('.page');
    const image = page?.querySelector('img');
    const marks = state.analysis.detections.some((d) => d.page === 0);
    return (
      image != null &&
      !image.hidden &&
      image.complete &&
      image.naturalWidth > 0 &&
      (!marks || page.querySelector('.zone') !== null)
    );
  };
  // The review panel drawn with every group of the whole answer.
  const panelDrawn = () =>
    !openingUnderWay() && document.querySelector('#groups .group, #groups .hint') !== null;

  const run = async () => {
    await acceptTerms();
    await drawn();
    const button = $('btnOpen2').getBoundingClientRect();
    const x = Math.round((button.left + button.width / 2) * devicePixelRatio);
    const y = Math.round((button.top + button.height / 2) * devicePixelRatio);
    await report(`pret;x=${x};y=${y}`);
    const veiled = () => !$('busy').hidden && !$('busy').classList.contains('unseen');
    await until(() => state.doc && !veiled() && (isPdf() ? pageShown() : sheetShown()));
    const shown = await drawn();
    await until(panelDrawn);
    const done = await drawn();
    framesEnd = true;
    await report(
      `fait;dialogue=${chosen.toFixed(0)};premier=${firstPart.toFixed(0)};` +
        `reponse=${answered.toFixed(0)};` +
        `affiche=${shown.toFixed(0)};fini=${done.toFixed(0)};trame=${longest.toFixed(0)};` +
        `detections=${state.analysis.detections.length}`,
    );
  };

  document.addEventListener('DOMContentLoaded', () =>
    run().catch((error) => report(`erreur=${String(error && error.message ? error.message : error)}`)),
  );
})();
