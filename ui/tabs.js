'use strict';
// Top bar and documents: the mode and panel switches, opening a document, the tab strip
// (#tabs, #tabStrip), the document's name, the tips and the export buttons' state.

/* ── Top bar and panel ───────────────────────────────────────────────────────────────── */

/** Marks the button of `value` as the selected one of a two-button switch. */
function selectSegment(group, value) {
  for (const button of group.querySelectorAll('button')) {
    const selected = button.dataset.value === value;
    button.classList.toggle('active', selected);
    button.setAttribute('aria-selected', String(selected));
  }
}

function bindSegmented(group, apply) {
  group.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    apply(button.dataset.value);
    selectSegment(group, button.dataset.value);
    if (state.doc) renderAll();
  });
}

/** Folds or unfolds the side panel; `save` keeps the choice for the next start. */
function setPanel(open, save) {
  document.body.classList.toggle('panel-closed', !open);
  const toggle = $('panelToggle');
  toggle.textContent = open ? '‹' : '›';
  toggle.title = open ? 'Masquer le panneau (Ctrl \\)' : 'Afficher le panneau (Ctrl \\)';
  toggle.setAttribute('aria-label', open ? 'Masquer le panneau' : 'Afficher le panneau');
  if (save) prefSet('zp.panneau', open ? 'ouvert' : 'ferme');
  refitView();
}

/* ── Documents and tabs ──────────────────────────────────────────────────────────────── */

const PDF_BUSY =
  'Lecture et analyse du document… Les pages scannées sont lues sur cet ordinateur (OCR), ' +
  'comptez quelques secondes par page.';
const DOCUMENT_BUSY = 'Lecture et analyse du document…';

function findTab(id) {
  return state.tabs.find((tab) => tab.id === id);
}

/**
 * The shown analysis for the shown tab, the kept one for the others.
 * @returns {Analysis}
 */
function analysisOf(tab) {
  return tab.id === state.active ? state.analysis : tab.analysis;
}

/** "ok" once the user looked at the tab; "check" when its reading may have missed data. */
function tabStatus(tab) {
  if (tab.seen) return 'ok';
  const analysis = analysisOf(tab);
  const uncertain =
    analysis.ocr_pages.length > 0 ||
    IMAGE_EXT.includes(extOf(tab.doc.path)) ||
    indexOf(analysis).doubtful;
  return uncertain ? 'check' : 'ok';
}

function tickedCount(tab) {
  const overrides = tab.id === state.active ? state.overrides : tab.overrides;
  return tickedIn(analysisOf(tab).detections, overrides);
}

function newTab(opened) {
  return {
    id: opened.id,
    doc: opened,
    analysis: opened.analysis,
    terms: [],
    overrides: new Map(),
    closed: new Set(CATEGORY_ORDER),
    settings: settingsKey(),
    scroll: 0,
    panelScroll: 0,
    zoom: 'fit',
    renders: new Map(),
    seen: false,
    sheet: 0,
    sheetPage: new Map(),
    pageCells: new Map(),
    // The page of rows the pager reads before showing it: {sheet, from, first, last}.
    turning: null,
    rowFilter: false,
    rowsDrawn: null,
    cellSel: null,
    list: { open: new Set(), cursor: new Map(), shown: new Map() },
  };
}

/** The open dialog for several files, then their opening. */
async function chooseFile() {
  const chosen = await openDialog({
    multiple: true,
    directory: false,
    filters: [
      {
        name: 'Documents (PDF, Word, Excel, PowerPoint, texte, images)',
        extensions: [...OPEN_EXT],
      },
    ],
  });
  if (chosen == null) return;
  await openLot([chosen].flat());
}

/** Opens files one after the other, then sums up what is open. */
async function openLot(paths) {
  const n = paths.length;
  for (const [i, path] of paths.entries()) {
    const progress = `Ouverture des documents : ${frenchNumber(i + 1)} sur ${frenchNumber(n)}…`;
    busy(progress);
    // With several files the count stays on screen while each one opens; a single file
    // shows what its reading involves.
    await openPath(path, n > 1 ? progress : undefined);
    busy();
  }
  const tabs = state.tabs.length;
  if (tabs <= 1) return;
  const check = state.tabs.filter((tab) => tabStatus(tab) === 'check').length;
  const toCheck = `${frenchNumber(check)} ${check === 1 ? 'est' : 'sont'} à vérifier en priorité`;
  toast(
    `${frenchNumber(tabs)} documents ouverts.` +
      (check > 0 ? ` ${toCheck} (pastille orange sur l'onglet).` : '') +
      ` Quand tout est prêt, cliquez sur « Exporter les ${frenchNumber(tabs)} documents ».`,
    { whole: true },
  );
}

/** Opens one file in a new tab; resolves with the opened document, or null. */
function openPath(path, progress) {
  const busyText = progress ?? (extOf(path) === 'pdf' ? PDF_BUSY : DOCUMENT_BUSY);
  // A document shown as its text takes its font while the host reads it.
  if (extOf(path) !== 'pdf' && !IMAGE_EXT.includes(extOf(path))) {
    makeFontsAhead([expectedTextFont()]);
  }
  return openDocument(
    (early) => invoke('ouvrir_document', { path, termes: settingsTerms() }, early),
    busyText,
  );
}

/** Opens the sample document in a new tab; resolves with the opened document, or null. */
function openExample() {
  return openDocument(
    (early) => invoke('ouvrir_exemple', { termes: settingsTerms() }, early),
    DOCUMENT_BUSY,
  );
}

// The tab of an opening whose first screen shows while the rest of its answer is read.
let completing = null;

/** Whether an opened document's first screen shows and the rest of it is on its way. */
function openingUnderWay() {
  return completing !== null;
}

async function openDocument(call, busyText) {
  busy(busyText);
  let first = null;
  try {
    let opened;
    try {
      opened = await call((screen) => (first ??= showFirstScreen(screen)));
    } catch (message) {
      await dropTab(await first);
      busy();
      await errorModal("Impossible d'ouvrir ce document", message);
      return null;
    }
    if (opened.already && findTab(opened.id)) {
      await showTab(opened.id);
      toast(`« ${opened.name} » est déjà ouvert.`);
      return null;
    }
    const shown = await first;
    if (shown) {
      await completeTab(shown, opened);
    } else {
      state.tabs.push(newTab(opened));
      await showTab(opened.id, true);
    }
    return opened;
  } finally {
    completing = null;
    busy();
  }
}

/**
 * Shows the first screen of a long answer in a new tab, before the rest comes: the busy
 * indicator gives way to the document, still holding the pointer off until the rest is drawn.
 * Resolves with the tab, or null for a document open already, once a PDF's first page shows
 * its image and the panel is drawn: the rest is read after that.
 */
async function showFirstScreen(screen) {
  if (screen.already) return null;
  const tab = newTab(screen);
  tab.partial = true;
  state.tabs.push(tab);
  completing = tab;
  await showTab(tab.id, true);
  if (isPdf()) await showFirstPage();
  await nextFrame();
  if (tab.id === state.active) showPanel();
  return tab;
}

/** Draws the side panel of the tab shown and shows it. */
function showPanel() {
  renderPanel();
  $('sidebar').classList.remove('later');
}

/**
 * Gives the tab shown first its whole analysis, read a slice at a time, and draws its counts
 * and its list, then, a frame later, the document again with all of it.
 */
async function completeTab(tab, opened) {
  await prepareAnalysis(opened.analysis, tab.overrides);
  tab.doc = opened;
  tab.analysis = opened.analysis;
  tab.partial = false;
  if (tab.id !== state.active) return;
  state.doc = opened;
  state.analysis = opened.analysis;
  $('btnExport').disabled = false;
  labelPseudonyms();
  // What waited for the rest: the counts and the list.
  renderSummary();
  renderGroups();
  renderTabs();
  await nextFrame();
  // The veil kept the view at its top: the sheet drawn again needs only its first rows.
  tab.rowsDrawn = null;
  renderZones();
  renderThumbs();
  // The opening is whole: what waited for it may start, the thumbnails among them, which
  // would otherwise wait for a page image asked later.
  completing = null;
  pumpRenders();
}

/**
 * Stores a new analysis of the shown document and redraws.
 * @param {Analysis} analysis
 */
function setAnalysis(analysis) {
  state.analysis = analysis;
  const tab = findTab(state.active);
  if (tab) tab.analysis = analysis;
  renderAll();
}

/** Copies the shown tab's members into its record. */
function saveTab() {
  const tab = findTab(state.active);
  if (!tab) return;
  tab.analysis = state.analysis;
  tab.terms = state.terms;
  tab.overrides = state.overrides;
  tab.closed = state.closed;
  tab.zoom = state.zoom;
  tab.scroll = $('viewer').scrollTop;
  tab.panelScroll = $('sidebar').scrollTop;
}

/** The document name of the top bar. */
function docTitle(doc, analysis) {
  if (!doc.converted) return doc.name;
  return (
    doc.name +
    (analysis.format === 'xlsx' ? ' (converti en Excel .xlsx)' : ' (converti en Word .docx)')
  );
}

function renderTip() {
  const tip = $('tip');
  tip.hidden = prefGet('zp.conseil') === '0';
  const advice = isPdf()
    ? 'Glissez la souris dessus, du premier au dernier mot : il rejoint « Ajout », avec toutes ses ' +
      "occurrences. Pour une image, une signature ou un logo, tracez un cadre en partant d'un espace vide."
    : 'Sélectionnez-le à la souris dans le texte : il est ajouté aussitôt. Cliquez sur un passage ' +
      'surligné pour le masquer ou non.';
  tip.replaceChildren(el('b', { text: 'Un texte oublié ?' }), ' ', advice);
}

let showing = 0;

/** Makes a tab the shown one; `fresh` for a tab just opened. */
async function showTab(id, fresh = false) {
  saveTab();
  const tab = findTab(id);
  if (!tab) return;
  const ticket = ++showing;
  const activation = invoke('activer_document', { id });
  // A document just opened is the host's active one already: it is drawn without waiting.
  if (fresh) {
    activation.catch((message) => errorModal('Onglet indisponible', message));
  } else {
    try {
      await activation;
    } catch (message) {
      errorModal('Onglet indisponible', message);
      return;
    }
    if (ticket !== showing) return;
  }
  state.active = id;
  state.doc = tab.doc;
  state.analysis = tab.analysis;
  state.terms = tab.terms;
  state.overrides = tab.overrides;
  state.closed = tab.closed;
  state.zoom = tab.zoom;
  $('docName').textContent = docTitle(tab.doc, tab.analysis);
  $('docName').title = $('docName').textContent;
  $('empty').hidden = true;
  $('sidebar').hidden = false;
  // A fresh tab's panel shows once drawn: until then it held the former tab's.
  $('sidebar').classList.toggle('later', fresh);
  $('zoombar').hidden = false;
  // The rest of an opening's answer is needed for an export.
  $('btnExport').disabled = Boolean(tab.partial);
  $('pages').replaceChildren();
  $('panelToggle').hidden = false;
  renderTip();
  // The zoom is taken from the viewer while it is empty, where finding its width costs
  // nothing: found after the document is drawn, it laid the whole view out once more.
  buildThumbs();
  applyZoom(false);
  if (fresh) {
    // The first page's image asked before anything is drawn: the host draws it meanwhile.
    if (isPdf()) askFirstPage();
    // The panel's place, the tab bar and the zoom in one frame, the document in the next: one
    // frame for all of it stood still for a tenth of a second, and a tab bar drawn later
    // moved the document down. A first screen's veil goes in the first.
    $('viewer').scrollTop = 0;
    $('sidebar').scrollTop = 0;
    if (tab.partial) busyUnseen();
    renderTabs();
    await nextFrame();
    if (ticket !== showing) return;
  }
  labelPseudonyms();
  if (isPdf()) {
    buildPages();
  } else {
    buildTextView();
  }
  // A first screen's panel comes a frame after it.
  if (!tab.partial) showPanel();
  renderThumbs();
  if (!fresh) {
    $('viewer').scrollTop = tab.scroll;
    $('sidebar').scrollTop = tab.panelScroll;
  }
  if ((tab.settings ?? '') !== settingsKey()) await applyTerms();
}

/** Back to the home screen once no document is open. */
function showHome() {
  state.active = null;
  state.doc = null;
  state.analysis = null;
  state.terms = [];
  state.overrides = new Map();
  state.closed = new Set();
  state.pseudo = new Map();
  forgetPages();
  forgetSheet();
  forgetList();
  $('panelToggle').hidden = true;
  $('pages').replaceChildren();
  $('thumbs').replaceChildren();
  $('thumbs').hidden = true;
  $('zoombar').hidden = true;
  $('empty').hidden = false;
  $('sidebar').hidden = true;
  $('btnExport').disabled = true;
  $('btnTable').hidden = true;
  $('docName').textContent = '';
  $('docName').title = '';
}

/** Closes a document, asking first when hand-made selections would be lost. */
async function closeTab(id) {
  const tab = findTab(id);
  if (!tab) return;
  const handMade = analysisOf(tab).detections.some(
    (d) => d.category === 'manuel' || d.category === 'zone',
  );
  if (handMade) {
    const close = await askDialog(
      `Fermer « ${tab.doc.name} » ? Les sélections faites à la main seront perdues.`,
      {
        title: 'Zephane',
        kind: 'warning',
        okLabel: 'Fermer',
        cancelLabel: 'Annuler',
      },
    );
    if (!close) return;
  }
  await dropTab(tab);
}

/** Lets go of what the page kept of a closed tab beside its record. */
function forgetTab(tab) {
  forgetRowReads(tab.id);
  forgetWords(tab.id);
}

/** Closes a tab's document in the host and in the page, then shows the next tab. */
async function dropTab(tab) {
  if (!tab) return;
  try {
    await invoke('fermer_document', { id: tab.id });
  } catch (message) {
    console.error(message);
  }
  const place = state.tabs.indexOf(tab);
  if (place < 0) return;
  state.tabs.splice(place, 1);
  forgetTab(tab);
  if (tab.id === state.active) {
    state.active = null;
    const next = state.tabs[place] ?? state.tabs.at(-1);
    if (next) await showTab(next.id);
    else showHome();
  }
  renderTabs();
}

/** Shows the next tab, or the previous one, in tab order, going round. */
function stepTab(step) {
  const at = state.tabs.findIndex((tab) => tab.id === state.active);
  const next = state.tabs[(at + step + state.tabs.length) % state.tabs.length];
  showTab(next.id);
}

// The longest last word of a name kept whole at a tab's end: that of a pseudonymised copy.
const TAB_END_WORD = '-pseudonymise'.length;
// Else the end keeps this many of the name's last characters before its extension.
const TAB_END_CHARS = 6;

/**
 * A file name in two parts for a narrow tab: its end, which tells a document from its copies
 * (« -masque.pdf »), stays in view while its start gives way to "…".
 */
function tabNameParts(name) {
  const dot = name.lastIndexOf('.');
  const stemEnd = dot > 0 ? dot : name.length;
  const separator = name.slice(0, stemEnd).search(/[-_ ][^-_ ]*$/);
  const start =
    separator >= 0 && stemEnd - separator <= TAB_END_WORD
      ? separator
      : Math.max(stemEnd - TAB_END_CHARS, 0);
  if (start <= 0) return [el('span', { className: 'start', text: name })];
  return [
    el('span', { className: 'start', text: name.slice(0, start) }),
    el('span', { className: 'end', text: name.slice(start) }),
  ];
}

// A box's own ellipsis stops at the last whole letter and leaves the rest of the box empty
// before the end: the start is cut here at a letter instead, its "…" (the class `cut`)
// against the end. Widths found are kept by name, room and look, for tabs drawn again.
const tabNameCuts = new Map();
const TAB_NAME_CUTS_KEPT = 64;

/** The width of the first letters of `text` (a text node) that fit in `room` pixels. */
function lettersWidth(text, room) {
  const range = document.createRange();
  const widthOf = (count) => {
    range.setEnd(text, count);
    return range.getBoundingClientRect().width;
  };
  range.setStart(text, 0);
  let low = 0;
  let high = text.length;
  while (low < high) {
    const middle = Math.ceil((low + high) / 2);
    if (widthOf(middle) <= room) low = middle;
    else high = middle - 1;
  }
  while (low > 0 && /\s/.test(text.data[low - 1])) low -= 1;
  return widthOf(low);
}

/** Cuts a tab name's start where it no longer fits beside its end. */
function fitTabName(name, room) {
  const start = name.firstElementChild;
  if (!start.nextElementSibling) return;
  const key = `${name.textContent}\u0000${room}\u0000${name.parentElement.className}`;
  let width = tabNameCuts.get(key);
  if (width === undefined) {
    start.style.width = '';
    name.classList.remove('cut');
    const range = document.createRange();
    range.selectNodeContents(start);
    const needed = range.getBoundingClientRect().width;
    width = null;
    if (needed > start.getBoundingClientRect().width + 0.01) {
      name.classList.add('cut');
      width = lettersWidth(start.firstChild, start.getBoundingClientRect().width);
    }
    if (tabNameCuts.size >= TAB_NAME_CUTS_KEPT) tabNameCuts.clear();
    tabNameCuts.set(key, width);
  }
  name.classList.toggle('cut', width !== null);
  start.style.width = width === null ? '' : `${width}px`;
}

const tabNameRoom = new ResizeObserver((entries) => {
  for (const entry of entries) fitTabName(entry.target, entry.contentRect.width);
});

function tabElement(tab, withDot) {
  const status = tabStatus(tab);
  const element = el('div', {
    className: tab.id === state.active ? 'tab active' : 'tab',
    title:
      tab.doc.path +
      '\n' +
      (status === 'check'
        ? "À vérifier : document scanné, ou informations dont l'app n'est pas sûre"
        : 'Prêt'),
    attrs: {
      role: 'tab',
      tabindex: '0',
      'data-id': String(tab.id),
      'aria-selected': String(tab.id === state.active),
    },
  });
  if (withDot) {
    element.append(
      el('span', {
        className: `dot ${status}`,
        attrs: { 'aria-label': status === 'check' ? 'À vérifier' : 'Prêt', role: 'img' },
      }),
    );
  }
  const name = el('span', { className: 'name' }, ...tabNameParts(tab.doc.name));
  tabNameRoom.observe(name);
  element.append(
    name,
    el('span', { className: 'count', text: tab.partial ? '' : frenchNumber(tickedCount(tab)) }),
    el('button', {
      className: 'close',
      text: '×',
      attrs: { type: 'button', 'aria-label': "Fermer l'onglet" },
    }),
  );
  return element;
}

// How far the tab strip is scrolled, kept as it scrolls: reading it back would lay the whole
// page out again at every redraw.
let stripScroll = 0;

/** Rebuilds the tab bar. */
function renderTabs() {
  const open = state.tabs.length > 0;
  $('tabs').hidden = !open;
  document.body.classList.toggle('has-tabs', open);
  const strip = $('tabStrip');
  strip.classList.toggle('dense', state.tabs.length > 6);
  const several = state.tabs.length > 1;
  tabNameRoom.disconnect();
  strip.replaceChildren(...state.tabs.map((tab) => tabElement(tab, several)));
  if (stripScroll > 0) strip.scrollLeft = stripScroll;
  $('tabSummary').hidden = !several;
  if (several) {
    const check = state.tabs.filter((tab) => tabStatus(tab) === 'check').length;
    $('tabCounts').textContent =
      `${frenchNumber(state.tabs.length - check)} prêt(s)` +
      (check > 0 ? ` · ${frenchNumber(check)} à vérifier` : '');
    $('btnExportAll').textContent = `Exporter les ${frenchNumber(state.tabs.length)} documents…`;
  }
  requestAnimationFrame(bringShownTabIntoView);
}

function bringShownTabIntoView() {
  const strip = $('tabStrip');
  const shown = strip.querySelector('.tab.active');
  if (!shown) return;
  const left = shown.offsetLeft;
  const right = left + shown.offsetWidth;
  if (left < strip.scrollLeft) strip.scrollLeft = Math.max(0, left - 8);
  else if (right > strip.scrollLeft + strip.clientWidth)
    strip.scrollLeft = right - strip.clientWidth + 8;
}

function bindTabStrip() {
  const strip = $('tabStrip');
  strip.addEventListener('scroll', () => {
    stripScroll = strip.scrollLeft;
  });
  const tabOf = (event) => event.target.closest('.tab');
  strip.addEventListener('click', (event) => {
    const element = tabOf(event);
    if (!element) return;
    const id = Number(element.dataset.id);
    if (event.target.closest('.close')) {
      closeTab(id);
      return;
    }
    const tab = findTab(id);
    if (!tab) return;
    tab.seen = true;
    if (id === state.active) renderTabs();
    else showTab(id);
  });
  strip.addEventListener('keydown', (event) => {
    if ((event.key === 'Enter' || event.key === ' ') && event.target.classList.contains('tab')) {
      event.preventDefault();
      event.target.click();
    }
  });
  strip.addEventListener(
    'wheel',
    (event) => {
      if (Math.abs(event.deltaY) <= Math.abs(event.deltaX)) return;
      event.preventDefault();
      strip.scrollLeft += event.deltaY;
    },
    { passive: false },
  );
  $('tabAdd').addEventListener('click', chooseFile);
}
