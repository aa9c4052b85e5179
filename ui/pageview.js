'use strict';
// Page view of a PDF: the thumbnails (#thumbs), the pages and their marks (#pages), the zoom
// bar (#zoombar); renders the analysis's pages and offers bindPageView.

/* ── Page view: thumbnails, zoom, pages and their marks ──────────────────────────────── */

const BASE_W = 860;
const BASE_FONT = 14;
const ZOOMS = Object.freeze([0.5, 0.67, 0.8, 1, 1.25, 1.5, 2, 3]);
const PNG_PREFIX = 'data:image/png;base64,';
const THUMB_W = 220;

let pageObserver = null;
let thumbObserver = null;

/** The fitted factor for a viewer of that inner width. */
function fitFactor(viewerWidth) {
  return Math.max(0.3, (viewerWidth - 48) / BASE_W);
}

/** The factor of a zoom ("fit" or a factor) in a viewer of that inner width. */
function zoomFactor(zoom, viewerWidth) {
  return zoom === 'fit' ? Math.min(fitFactor(viewerWidth), 1.5) : zoom;
}

/** The zoom one step up (step > 0) or down from a factor; the factor itself past the ends. */
function stepZoom(factor, step) {
  const next =
    step > 0 ? ZOOMS.find((z) => z > factor + 0.01) : ZOOMS.findLast((z) => z < factor - 0.01);
  return next ?? factor;
}

/** The image width asked for an element of that width: steps of 400, at most 2400. */
function renderWidth(elementWidth, pixelRatio) {
  const needed = (elementWidth || BASE_W) * (pixelRatio || 1);
  return Math.min(2400, Math.ceil(needed / 400) * 400);
}

function currentFactor() {
  return zoomFactor(state.zoom, $('viewer').clientWidth);
}

/* Fonts made ahead */

// A font is made the first time one of its sizes and weights is laid out, a hundredth of a
// second or more each, which a document's first frames paid for a dozen of them: the sizes
// of the style sheets once the page has started, and the size a document's text will take
// while the host reads it, are laid out ahead, one at a time, between other work.
const FONT_WEIGHTS = Object.freeze(['400', '500', '600', '700']);
const madeFonts = new Set();

/** Lays out each weight of each size (a CSS length) that no earlier call laid out. */
function makeFontsAhead(sizes) {
  const fonts = [];
  for (const size of sizes) {
    for (const weight of FONT_WEIGHTS) {
      const key = `${weight} ${size}`;
      if (madeFonts.has(key)) continue;
      madeFonts.add(key);
      fonts.push({ size, weight });
    }
  }
  const next = () => {
    const font = fonts.shift();
    if (font === undefined) return;
    const sample = el('span', { text: 'Aé9', attrs: { 'aria-hidden': 'true' } });
    sample.style.cssText = 'position: absolute; left: -9999px; visibility: hidden';
    sample.style.fontSize = font.size;
    sample.style.fontWeight = font.weight;
    document.body.append(sample);
    void sample.offsetWidth;
    sample.remove();
    setTimeout(next, 0);
  };
  setTimeout(next, 0);
}

/** The font sizes the style sheets give in pixels. */
function styleSheetFontSizes() {
  const sizes = new Set();
  for (const sheet of document.styleSheets) {
    for (const rule of sheet.cssRules) {
      const size = rule.style?.fontSize;
      if (size?.endsWith('px')) sizes.add(size);
    }
  }
  return [...sizes];
}

/**
 * The font size of a text or a sheet opened now in the fitted zoom: the viewer as wide as the
 * window's main region less the side panel.
 */
function expectedTextFont() {
  const panel = $('sidebar');
  const style = getComputedStyle(panel);
  const closed = document.body.classList.contains('panel-closed');
  const beside = closed ? 0 : parseFloat(style.width) + parseFloat(style.borderRightWidth);
  return `${(BASE_FONT * zoomFactor('fit', $('layout').clientWidth - beside)).toFixed(1)}px`;
}

/** Sets the page width and font size for the zoom; keeps the reading position when asked. */
function applyZoom(keepPosition = true) {
  const viewer = $('viewer');
  const ratio =
    keepPosition && viewer.scrollHeight > 0 ? viewer.scrollTop / viewer.scrollHeight : null;
  const factor = currentFactor();
  const pages = $('pages');
  pages.style.setProperty('--pw', `${Math.round(BASE_W * factor)}px`);
  pages.style.setProperty('--fz', `${(BASE_FONT * factor).toFixed(1)}px`);
  const percent = `${Math.round(factor * 100)} %`;
  $('zoomVal').textContent = state.zoom === 'fit' ? `Ajusté (${percent})` : percent;
  $('zoomFit').classList.toggle('active', state.zoom === 'fit');
  if (ratio !== null) viewer.scrollTop = ratio * viewer.scrollHeight;
  if (state.analysis && isPdf()) {
    renderZones();
    for (const element of pages.querySelectorAll('.page[data-rw]')) {
      if (near.has(element)) askSoon(element, waiting.pages, loadPage);
    }
  }
}

function zoomBy(step) {
  state.zoom = stepZoom(currentFactor(), step);
  applyZoom(true);
}

function zoomFit() {
  state.zoom = 'fit';
  applyZoom(true);
}

/** A page image of the tab's document: asked once per page and width, null on failure. */
function render(id, page, width) {
  const tab = findTab(id);
  if (!tab) return Promise.resolve(null);
  const key = `${page}:${width}`;
  if (!tab.renders.has(key)) {
    const answer = invoke('rendu_page', { doc: id, page, largeur: width }).then(
      (url) => (typeof url === 'string' && url.startsWith(PNG_PREFIX) ? url : null),
      (message) => {
        console.error(message);
        return null;
      },
    );
    tab.renders.set(key, answer);
  }
  return tab.renders.get(key);
}

/**
 * Asks the first page's image at the width its element takes at the zoom just applied, before
 * the pages are laid out and the element asks it itself: the host draws it meanwhile.
 */
function askFirstPage() {
  const first = state.analysis.pages[0];
  const width = parseFloat($('pages').style.getPropertyValue('--pw'));
  if (!first || !(width > 0)) return;
  render(state.active, first.index, renderWidth(width, window.devicePixelRatio));
}

/** Loads the first page's image now; resolves once it shows, or once there is none to show. */
function showFirstPage() {
  const element = $('pages').querySelector('.page');
  return element ? loadPage(element) : Promise.resolve();
}

/** Asks the page's image at the width its element now needs, unless it has one as wide. */
async function loadPage(element) {
  const width = renderWidth(element.clientWidth, window.devicePixelRatio);
  if (Number(element.dataset.rw ?? 0) >= width) return;
  element.dataset.rw = String(width);
  const id = state.active;
  const url = await render(id, Number(element.dataset.page), width);
  const image = element.querySelector('img');
  if (!near.has(element)) {
    // Scrolled past while its image was drawn: shown from the cache if it comes back.
    if (element.dataset.rw === String(width)) delete element.dataset.rw;
    return;
  }
  if (!url || id !== state.active || !element.isConnected) return;
  if (Number(image.dataset.width ?? 0) > width) return;
  image.dataset.width = String(width);
  image.src = url;
  image.hidden = false;
  await image.decode().catch(() => {});
}

// Pages and thumbnails near the view, and the images waiting to be asked. A fast scroll
// passes hundreds of pages: only those still near when the host is free are asked, the
// latest come first, pages before thumbnails, a few at a time.
const near = new WeakSet();
const waiting = { pages: [], thumbs: [] };
const RENDERS_AT_ONCE = 2;
let rendering = 0;

function askSoon(element, queue, load) {
  queue.push({ element, load });
  pumpRenders();
}

function pumpRenders() {
  while (rendering < RENDERS_AT_ONCE) {
    const next = takeNear(waiting.pages) ?? takeNear(waiting.thumbs);
    if (!next) break;
    rendering++;
    Promise.resolve(next.load(next.element)).finally(() => {
      rendering--;
      pumpRenders();
    });
  }
  // The thumbnails wait for the rest of an opening's answer, then for the pages in view.
  if (rendering === 0 && thumbsToFill && !openingUnderWay()) {
    afterNextFrame(thumbsToFill);
    thumbsToFill = null;
  }
}

function takeNear(queue) {
  while (queue.length > 0) {
    const next = queue.pop();
    if (near.has(next.element) && next.element.isConnected) return next;
  }
  return undefined;
}

/**
 * Watches elements near the view; `load` is asked, in turn, for those that stay near, and
 * `arrive(element)` is called at once for each that comes near.
 */
function observeNearViewer(root, margin, queue, load, arrive = () => {}) {
  return new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) {
          near.delete(entry.target);
          continue;
        }
        near.add(entry.target);
        arrive(entry.target);
        askSoon(entry.target, queue, load);
      }
    },
    { root, rootMargin: `${margin}px 0px` },
  );
}

function pageImage() {
  const image = el('img', { attrs: { alt: '', draggable: 'false' } });
  image.hidden = true;
  return image;
}

/** Stops watching the pages and thumbnails that were shown, and the images still to ask. */
function forgetPages() {
  pageObserver?.disconnect();
  pageObserver = null;
  thumbObserver?.disconnect();
  thumbObserver = null;
  waiting.pages.length = 0;
  waiting.thumbs.length = 0;
  thumbsToFill = null;
  thumbBuilds++;
}

/** Rebuilds the page container with one element per page of the shown analysis. */
function buildPages() {
  pageObserver?.disconnect();
  const container = $('pages');
  container.replaceChildren();
  waiting.pages.length = 0;
  pageObserver = observeNearViewer($('viewer'), 600, waiting.pages, loadPage, (element) => {
    if (!marked.has(element)) drawMarks(element, pageWidth());
  });
  const pages = state.analysis.pages;
  for (const page of pages) {
    const label = el('div', {
      className: 'page-label',
      text: `Page ${page.index + 1} / ${pages.length}`,
    });
    if (page.ocr) {
      label.append(
        ' · ',
        el('b', { text: 'lue par OCR', title: 'Page sans texte : lue par reconnaissance de caractères' }),
      );
    }
    const element = el(
      'div',
      { className: 'page', attrs: { 'data-page': String(page.index) } },
      label,
      pageImage(),
      el('div', { className: 'marks' }),
    );
    element.style.aspectRatio = `${page.width} / ${page.height}`;
    container.append(element);
    pageObserver.observe(element);
  }
  renderZones();
}

/** @param {Detection} d */
function markTooltip(d) {
  const action = isOn(d) ? 'ne pas masquer' : 'masquer';
  return `${d.category_label} — ${clean(d.text)}\n${d.reason}\n(cliquer pour ${action})`;
}

/** The classes a mark or highlight takes from its detection, the view and the mode. */
function markClasses(base, d) {
  const classes = [base];
  if (isOn(d)) classes.push('on');
  classes.push(state.view === 'apercu' ? state.mode : 'rep');
  return classes.join(' ');
}

function showsLabel(d) {
  return state.view === 'apercu' && state.mode === 'pseudonymiser' && isOn(d);
}

function pageMark(d, rect, page, scale, first) {
  const mark = el('div', {
    className: markClasses('zone', d),
    title: markTooltip(d),
    attrs: { 'data-id': d.id },
  });
  redrawable(mark, d, () => pageMark(d, rect, page, scale, first));
  paint(mark, d.category);
  const percent = (value, of) => `${(value / of) * 100}%`;
  mark.style.left = percent(rect.x, page.width);
  mark.style.top = percent(rect.y, page.height);
  mark.style.width = percent(rect.w, page.width);
  mark.style.height = percent(rect.h, page.height);
  if (first && showsLabel(d)) {
    const label = state.pseudo.get(d.key) ?? '';
    mark.textContent = label;
    const size = Math.max(
      5,
      Math.min(rect.h * scale * 0.72, (rect.w * scale) / Math.max(1, 0.62 * charCount(label))),
    );
    mark.style.fontSize = `${size}px`;
  }
  return mark;
}

// The pages whose marks are drawn. A page's marks are drawn when it comes near the view, or
// when one of them is to be shown: 300 pages hold tens of thousands of marks.
const marked = new WeakSet();

/** The width of the pages in pixels, all pages being as wide. */
function pageWidth() {
  return $('pages').querySelector('.page')?.clientWidth || BASE_W;
}

/** Draws the marks of a page element, the pages being `width` pixels wide. */
function drawMarks(element, width) {
  const { pages } = state.analysis;
  const n = Number(element.dataset.page);
  const page = pages[n]?.index === n ? pages[n] : pages.find((info) => info.index === n);
  if (!page) return;
  const scale = width / page.width;
  const marks = [];
  for (const d of indexOf(state.analysis).byPage.get(page.index) ?? []) {
    d.rects.forEach((rect, i) => marks.push(pageMark(d, rect, page, scale, i === 0)));
  }
  element.querySelector('.marks').replaceChildren(...marks);
  marked.add(element);
}

/** Draws the marks of a page now, wherever it lies: before one of them is shown. */
function drawPageMarks(index) {
  const element = $('pages').querySelector(`.page[data-page="${index}"]`);
  if (element && !marked.has(element)) drawMarks(element, pageWidth());
}

/**
 * Redraws the detections on the pages near the view, the others when they come near; the
 * text or sheet view for a document without pages.
 */
function renderZones() {
  if (!isPdf()) {
    renderText();
    return;
  }
  if (!state.analysis) return;
  // The width is read once a page near the view is drawn: reading it lays the pages out.
  let width = null;
  for (const element of $('pages').querySelectorAll('.page')) {
    if (near.has(element)) drawMarks(element, (width ??= pageWidth()));
    else if (marked.delete(element)) element.querySelector('.marks').replaceChildren();
  }
}

const redraws = new WeakMap();

/** What a mark's look depends on besides its detection's place. */
function markLook(d) {
  const label = showsLabel(d) ? (state.pseudo.get(d.key) ?? '') : '';
  return `${isOn(d)} ${state.view} ${state.mode} ${label}`;
}

/**
 * Keeps how to draw a mark again and the look it was drawn with, so that a change of the
 * ticks redraws only the marks whose look changed.
 */
function redrawable(element, d, draw) {
  redraws.set(element, { look: markLook(d), d, draw });
  return element;
}

/** Draws again the marks and highlights whose look changed, and the sheet tabs and text beside. */
function refreshMarks() {
  for (const element of $('pages').querySelectorAll('[data-id]')) {
    const kept = redraws.get(element);
    if (kept && kept.look !== markLook(kept.d)) element.replaceWith(kept.draw());
  }
  const frame = $('pages').querySelector('.textdoc.sheet');
  if (!frame || !isSheetView()) return;
  // Only the texts that change: a text set again lays out the sheet's tabs again.
  const show = (element, text) => {
    if (element.textContent !== text) element.textContent = text;
  };
  for (const button of frame.querySelectorAll('.sheet-tab')) {
    const k = Number(button.dataset.sheet);
    show(button.firstChild, sheetShownName(k));
    const count = sheetCount(k);
    let badge = button.querySelector('.count');
    if (count > 0 && !badge) badge = button.appendChild(el('span', { className: 'count' }));
    if (badge) show(badge, frenchNumber(count));
    if (count === 0) badge?.remove();
  }
  // In the preview a sheet's treated name shows in the text beside the grid.
  const former = frame.querySelector('.outside');
  if (former && state.view === 'apercu') former.replaceWith(outsideText(detectionsByBlock()));
}

/** @returns {Detection | undefined} */
function detectionById(id) {
  if (!state.analysis) return undefined;
  return indexOf(state.analysis).byId.get(id);
}

/** Replays the flash of a mark or highlight from its start. */
function flash(element) {
  element.classList.remove('flash');
  void element.offsetWidth;
  element.classList.add('flash');
}

/* Thumbnails */

/** The categories of a page's ticked detections, each once, in their order, and their number. */
function pageDots(page) {
  const ticked = (indexOf(state.analysis).byPage.get(page) ?? []).filter((d) => isOn(d));
  return { categories: [...new Set(ticked.map((d) => d.category))], count: ticked.length };
}

/** Runs `work` once the next frame has been drawn. */
function afterNextFrame(work) {
  requestAnimationFrame(() => setTimeout(work, 0));
}

// The filling of the thumbnail column, waiting for the images of the pages in view: a
// document shows its pages first, then its hundreds of thumbnails.
let thumbsToFill = null;
let thumbBuilds = 0;

/** Shows the thumbnail column of the shown document, or hides it, at once; fills it after. */
function buildThumbs() {
  thumbObserver?.disconnect();
  thumbObserver = null;
  const column = $('thumbs');
  column.replaceChildren();
  const pages = state.analysis?.pages ?? [];
  column.hidden = !isPdf() || pages.length < 2;
  if (column.hidden) {
    thumbsToFill = null;
    return;
  }
  const build = ++thumbBuilds;
  thumbsToFill = () => {
    if (build === thumbBuilds && !column.hidden) fillThumbs(column, pages, build);
  };
}

// Thumbnails are added a slice a frame: 300 of them at once held the frames back.
const THUMB_SLICE = 50;

function thumbElement(page) {
  const box = el('div', { className: 'thumb-img' }, pageImage());
  box.style.aspectRatio = `${page.width} / ${page.height}`;
  const thumb = el(
    'button',
    { className: 'thumb', attrs: { type: 'button', 'data-page': String(page.index) } },
    box,
    el(
      'div',
      { className: 'thumb-foot' },
      el('span', { text: String(page.index + 1) }),
      el('span', { className: 'dots' }),
    ),
  );
  thumb.addEventListener('click', () => scrollToPage(page.index));
  return thumb;
}

function fillThumbs(column, pages, build) {
  const id = state.active;
  waiting.thumbs.length = 0;
  thumbObserver = observeNearViewer(column, 300, waiting.thumbs, async (thumb) => {
    const image = thumb.querySelector('img');
    if (!image.hidden) return;
    const url = await render(id, Number(thumb.dataset.page), THUMB_W);
    if (!url || id !== state.active || !thumb.isConnected || !near.has(thumb)) return;
    image.src = url;
    image.hidden = false;
  });
  let added = 0;
  const addSlice = () => {
    if (build !== thumbBuilds || column.hidden) return;
    const slice = pages.slice(added, added + THUMB_SLICE).map(thumbElement);
    column.append(...slice);
    for (const thumb of slice) thumbObserver.observe(thumb);
    renderThumbs(slice);
    added += slice.length;
    if (added < pages.length) afterNextFrame(addSlice);
    else markCurrentThumb();
  };
  addSlice();
}

function scrollToPage(index) {
  const viewer = $('viewer');
  const element = $('pages').querySelector(`.page[data-page="${index}"]`);
  if (!element) return;
  viewer.scrollTop +=
    element.getBoundingClientRect().top - viewer.getBoundingClientRect().top - 26;
}

function renderThumbs(thumbs = $('thumbs').querySelectorAll('.thumb')) {
  if (!state.analysis) return;
  for (const thumb of thumbs) {
    const page = Number(thumb.dataset.page);
    const { categories, count } = pageDots(page);
    const dots = categories.slice(0, 5).map((category) => {
      const dot = el('i', { className: 'dot' });
      paint(dot, category);
      return dot;
    });
    if (count > 0) dots.push(el('b', { text: frenchNumber(count) }));
    thumb.querySelector('.dots').replaceChildren(...dots);
    thumb.title = `Page ${page + 1} — ${frenchNumber(count)} élément(s) à traiter`;
  }
}

/** Marks the thumbnail of the page under the reading line, a third down the viewer. */
function markCurrentThumb() {
  const column = $('thumbs');
  if (column.hidden) return;
  const viewer = $('viewer');
  const line = viewer.scrollTop + viewer.clientHeight / 3;
  const pages = [...$('pages').querySelectorAll('.page')];
  const current = pages.findLast((element) => element.offsetTop <= line) ?? pages[0];
  if (!current) return;
  for (const thumb of column.querySelectorAll('.thumb')) {
    const isCurrent = thumb.dataset.page === current.dataset.page;
    const was = thumb.classList.contains('current');
    thumb.classList.toggle('current', isCurrent);
    if (!isCurrent || was) continue;
    if (thumb.offsetTop < column.scrollTop) column.scrollTop = thumb.offsetTop;
    else if (thumb.offsetTop + thumb.offsetHeight > column.scrollTop + column.clientHeight)
      column.scrollTop = thumb.offsetTop + thumb.offsetHeight - column.clientHeight;
  }
}

/* Controls of the view */

let wheelTotal = 0;

function zoomKey(event) {
  if (!hasCommandKey(event)) return;
  const step = { '+': 1, '=': 1, '-': -1 }[event.key];
  if (step === undefined && event.key !== '0') return;
  event.preventDefault();
  if (!state.doc || dialogShown()) return;
  if (step === undefined) zoomFit();
  else zoomBy(step);
}

function wheelZoom(event) {
  if (!event.ctrlKey || !state.doc) return;
  event.preventDefault();
  wheelTotal += event.deltaY;
  if (Math.abs(wheelTotal) <= 40) return;
  zoomBy(wheelTotal < 0 ? 1 : -1);
  wheelTotal = 0;
}

/** Fits the pages again in fit mode, otherwise redraws the marks. */
function refitView() {
  if (!state.doc) return;
  if (state.zoom === 'fit') applyZoom(true);
  else renderZones();
}

function bindPageView() {
  $('zoomIn').addEventListener('click', () => zoomBy(1));
  $('zoomOut').addEventListener('click', () => zoomBy(-1));
  $('zoomFit').addEventListener('click', zoomFit);
  document.addEventListener('keydown', zoomKey);
  $('viewer').addEventListener('wheel', wheelZoom, { passive: false });
  window.addEventListener('resize', refitView);
  let framePending = false;
  $('viewer').addEventListener('scroll', () => {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(() => {
      framePending = false;
      markCurrentThumb();
    });
  });
  $('pages').addEventListener('click', (event) => {
    const mark = event.target.closest('.page .zone');
    const d = mark && detectionById(mark.dataset.id);
    if (d) toggle(d);
  });
}
