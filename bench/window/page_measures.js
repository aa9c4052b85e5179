// Loaded after the interface's scripts in the window benchmark's program. The page says when
// it has started, with where "Ouvrir des documents…" lies, and then measures what a person
// does next, one step at a time, as the benchmark does it with the pointer and the keys: the
// opening through that button and the open dialog, then on a sheet two clicks on highlights
// and "Suivantes ›", or the export through the save dialog and "Exporter quand même". After
// each step it reports, in ms since the epoch (the benchmark's own clock), when each thing
// happened, the longest stretch between two of its frames, and where the next step's target
// lies. Its reports reach the benchmark as the accepted terms' version in etat.json.
'use strict';

(() => {
  const report = (text) => zephane.invoke('accepter_cgu', { version: `mesure;${text}` });
  const clock = () => performance.timeOrigin + performance.now();
  const ms = (time) => time.toFixed(0);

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

  // When the first frame that shows what `ready` waits for has been drawn: it is seen as
  // that frame begins.
  const shownAt = (ready) =>
    new Promise((resolve) => {
      const frame = () => {
        if (!ready()) {
          requestAnimationFrame(frame);
          return;
        }
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(clock());
        channel.port2.postMessage(null);
      };
      requestAnimationFrame(frame);
    });

  // The middle of an element, in the window's pixels.
  const middle = (element) => {
    const box = element.getBoundingClientRect();
    const x = Math.round((box.left + box.width / 2) * devicePixelRatio);
    const y = Math.round((box.top + box.height / 2) * devicePixelRatio);
    return `x=${x};y=${y}`;
  };

  // Before the tour's script reads them: the guided tours count as seen.
  prefSet('zp.visite.accueil', '1');
  prefSet('zp.visite.document', '1');

  // Every frame of the page from the first dialog's answer, each turning a pixel of the
  // window's corner, as the busy indicator turns, so that every frame reaches the screen.
  const frames = [];
  const ticker = document.createElement('div');
  ticker.style.cssText =
    'position:fixed;right:0;bottom:0;width:1px;height:1px;z-index:1000;pointer-events:none';
  const watchFrames = () => {
    if (frames.length > 0) return;
    document.body.append(ticker);
    const frame = () => {
      frames.push(clock());
      notePlace();
      ticker.style.background = frames.length % 2 ? '#000' : '#fff';
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  };
  const longestStretch = (from, to) => {
    const times = [from, ...frames.filter((t) => t > from && t < to), to];
    return Math.max(...times.slice(1).map((t, i) => t - times[i]));
  };

  let chosen = null;
  const openOfPage = openDialog;
  openDialog = async (options) => {
    const paths = await openOfPage(options);
    chosen = clock();
    watchFrames();
    return paths;
  };
  let saved = null;
  const saveOfPage = saveDialog;
  saveDialog = async (options) => {
    const path = await saveOfPage(options);
    saved = clock();
    return path;
  };

  // When each command was called and answered, by name, and when an opening's first part
  // came (its first screen, or all of a short answer).
  const calls = new Map();
  let firstPart = null;
  const invokeOfPage = invoke;
  invoke = async (name, args, early) => {
    const ahead =
      early &&
      ((first) => {
        firstPart ??= clock();
        return early(first);
      });
    const call = { called: clock() };
    calls.set(name, call);
    try {
      return await invokeOfPage(name, args, ahead);
    } finally {
      call.answered = clock();
    }
  };

  // Where the document is drawn at each frame until it is all drawn, from the first frame
  // that shows it: a sheet's grid, a text's frame, a PDF's first page. Read as a frame begins,
  // when it has been laid out for that frame anyway.
  const places = [];
  let placesEnd = false;
  const documentElement = () => $('pages').querySelector('.page, .grid, .textdoc:not(.sheet)');
  const notePlace = () => {
    const element = placesEnd ? null : documentElement();
    if (!element) return;
    const { left, top } = element.getBoundingClientRect();
    const last = places.at(-1);
    if (!last || last.left !== left || last.top !== top) places.push({ time: clock(), left, top });
  };
  // How far the document moved after its first frame, in pixels, and when it last did.
  const moves = () => {
    placesEnd = true;
    const [first, ...later] = places;
    const far = Math.max(0, ...later.map((p) => Math.hypot(p.left - first.left, p.top - first.top)));
    const last = later.at(-1);
    return (
      `bouge=${Math.round(far)};bouge_a=${last ? ms(last.time) : ''};` +
      `premiere_trame=${ms(first.time)}`
    );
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
  const veiled = () => !$('busy').hidden && !$('busy').classList.contains('unseen');
  const busyShows = (text) => !$('busy').hidden && $('busyText').textContent === text;
  const modalButton = (label) => (dialogShown() ? actionButton(label) : undefined);

  // When the next click on `element` was dispatched, and when the frame after it was drawn.
  const clickOn = (element) =>
    new Promise((resolve) =>
      element.addEventListener(
        'click',
        () => {
          const clicked = clock();
          drawn().then((frame) => resolve({ clicked, frame }));
        },
        { capture: true, once: true },
      ),
    );

  const opening = async () => {
    const shown = await shownAt(
      () => state.doc && !veiled() && (isPdf() ? pageShown() : sheetShown()),
    );
    const done = await shownAt(panelDrawn);
    const opened = calls.get('ouvrir_document');
    return (
      `dialogue=${ms(chosen)};premier=${ms(firstPart ?? opened.answered)};` +
      `reponse=${ms(opened.answered)};affiche=${ms(shown)};fini=${ms(done)};` +
      `trame=${ms(longestStretch(chosen, done))};${moves()};` +
      `detections=${state.analysis.detections.length}`
    );
  };

  // A click on a highlight of the sheet, and the frame that shows it changed.
  const highlightClick = async (element) => {
    const { clicked, frame } = await clickOn(element);
    return `clic=${ms(clicked)};trame_apres=${ms(frame)}`;
  };

  // Two highlights of the sheet's first rows in view, far enough apart.
  const highlights = () => {
    const shown = [...document.querySelectorAll('.grid tr:nth-child(n+3) .hl')];
    return [shown[0], shown[Math.min(shown.length - 1, 8)]];
  };

  const nextRows = async (next) => {
    const { clicked } = await clickOn(next);
    const shown = await shownAt(() => document.querySelector('.grid td[data-row="1001"]'));
    const rows = calls.get('cellules_onglet');
    return (
      `clic=${ms(clicked)};appel=${ms(rows.called)};reponse=${ms(rows.answered)};` +
      `affiche=${ms(shown)};trame=${ms(longestStretch(clicked, shown))}`
    );
  };

  // On a sheet: a first click on a highlight, a later one, then "Suivantes ›" when the
  // sheet has more rows than a page.
  const sheetSteps = async (opened) => {
    const [first, later] = highlights();
    await report(`hl1;${opened};${middle(first)}`);
    const firstClick = await highlightClick(first);
    await report(`hl2;${firstClick};${middle(later)}`);
    const laterClick = await highlightClick(later);
    const next = [...document.querySelectorAll('.pager button')].at(-1);
    if (!next) {
      await report(`fin;${laterClick}`);
      return;
    }
    await report(`suivantes;${laterClick};${middle(next)}`);
    await report(`fin;${await nextRows(next)}`);
  };

  // The export through the save dialog, refused by its verification, then forced.
  const exportSteps = async (opened) => {
    await report(`exporter;${opened};${middle($('btnExport'))}`);
    const progress = await shownAt(
      () => saved !== null && busyShows('Masquage et vérification…'),
    );
    await until(() => modalButton('Exporter quand même'));
    const force = modalButton('Exporter quand même');
    await report(
      `force;dialogue=${ms(saved)};progression=${ms(progress)};` +
        `trame=${ms(longestStretch(saved, clock()))};${middle(force)}`,
    );
    const { clicked } = await clickOn(force);
    const forced = await shownAt(() => busyShows('Création du fichier…'));
    await until(() => dialogShown() && $('modalBody').textContent.includes('Nouveau fichier créé'));
    await report(
      `fin;clic=${ms(clicked)};progression=${ms(forced)};` +
        `trame=${ms(longestStretch(clicked, clock()))}`,
    );
  };

  // What follows the opening: a document whose name begins with "export" is exported.
  const run = async () => {
    await acceptTerms();
    await drawn();
    await report(`pret;${middle($('btnOpen2'))}`);
    const opened = await opening();
    if (state.doc.name.startsWith('export')) await exportSteps(opened);
    else if (isSheetView()) await sheetSteps(opened);
    else await report(`fin;${opened}`);
  };

  document.addEventListener('DOMContentLoaded', () =>
    run().catch((error) => report(`erreur=${String(error && error.message ? error.message : error)}`)),
  );
})();
