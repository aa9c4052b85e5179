'use strict';
// Zephane's page: the client state and preferences, the common dialogs, the documents and
// their tabs, the page's events and its start-up. settings.js and tour.js run after this
// file and call its functions and `state` by their global names.
//
// Every text that comes from a document, the host or the user reaches the page through
// textContent or a DOM attribute, never through markup: nothing of it can run.

/* ── Bridge: the only caller of the host ─────────────────────────────────────────────── */

/** Calls a host command: resolves with its JSON answer, rejects with its French message. */
function invoke(name, args = {}) {
  return zephane.invoke(name, args);
}

/** Calls `handler(payload)` for each host event of that name. */
function onHostEvent(event, handler) {
  return zephane.listen(event, handler);
}

/** The native open dialog: null when cancelled, else a path or a list of paths. */
function openDialog(options) {
  return zephane.dialog.open(options);
}

/** The native question dialog: true when the ok button is chosen. */
function askDialog(message, options) {
  return zephane.dialog.ask(message, options);
}

// The shell's file-drag events over the window; the drop carries {paths}.
const DRAG_EVENTS = Object.freeze({ enter: 'drag-enter', leave: 'drag-leave', drop: 'drag-drop' });

/* ── Formats and categories ──────────────────────────────────────────────────────────── */

const IMAGE_EXT = Object.freeze(['png', 'jpg', 'jpeg', 'tif', 'tiff', 'webp', 'bmp']);
const OPEN_EXT = Object.freeze([
  'pdf',
  'docx',
  'docm',
  'doc',
  'rtf',
  'odt',
  'xlsx',
  'xlsm',
  'xls',
  'ods',
  'pptx',
  'pptm',
  'txt',
  'csv',
  'tsv',
  'md',
  ...IMAGE_EXT,
]);
const RESTORE_EXT = Object.freeze(['pdf', 'docx', 'xlsx', 'pptx', 'txt', 'csv', 'tsv', 'md']);
const FORMAT_NAME = Object.freeze({
  pdf: 'PDF',
  docx: 'Word',
  docm: 'Word',
  xlsx: 'Excel',
  xlsm: 'Excel',
  pptx: 'PowerPoint',
  pptm: 'PowerPoint',
  txt: 'Texte',
  csv: 'CSV',
  md: 'Markdown',
  png: 'Image PNG',
  jpg: 'Image JPEG',
  jpeg: 'Image JPEG',
});

const CATEGORY_ORDER = Object.freeze([
  'doute',
  'personne',
  'societe',
  'nationalite',
  'email',
  'telephone',
  'adresse',
  'lieu',
  'iban',
  'nir',
  'carte_bancaire',
  'siret',
  'identifiant',
  'plaque',
  'date',
  'terme',
  'manuel',
  'zone',
]);
const CAT_COLOR = Object.freeze({
  doute: '#b45309',
  personne: '#2f55d4',
  societe: '#0f766e',
  nationalite: '#7c2d12',
  email: '#0e8a7d',
  telephone: '#7a3fd1',
  adresse: '#c2410c',
  lieu: '#d97706',
  iban: '#be123c',
  nir: '#b91c1c',
  carte_bancaire: '#9d174d',
  siret: '#4d7c0f',
  identifiant: '#57534e',
  plaque: '#0369a1',
  date: '#6b7280',
  terme: '#a16207',
  manuel: '#db2777',
  zone: '#334155',
});
const DEFAULT_COLOR = '#2f55d4';

const TERM_SEP = '\u001f';
const TERM_CATS = Object.freeze([
  ['terme', 'Ajout'],
  ['personne', 'Personne'],
  ['societe', 'Société'],
  ['lieu', 'Lieu'],
  ['adresse', 'Adresse'],
  ['identifiant', 'Numéro / référence'],
  ['date', 'Date'],
]);

const DOUBT_REASONS = Object.freeze([
  "Prénom suivi d'un nom en majuscules",
  "Initiale suivie d'un nom en majuscules",
  "Nom dans la raison sociale d'un cabinet",
  'Format de code de référence',
]);

/** The extension of a path after its last ".", in lower case (the whole path without one). */
function extOf(path) {
  const dot = path.lastIndexOf('.');
  return (dot < 0 ? path : path.slice(dot + 1)).toLowerCase();
}

/** A dropped path names a folder when its last part holds no ".". */
function isFolderPath(path) {
  return !baseName(path).includes('.');
}

/* ── Preferences: the only user of local storage ─────────────────────────────────────── */

/** A stored preference, or null when it is missing or storage cannot be used. */
function prefGet(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Stores a preference; when storage cannot be used the setting is simply not kept. */
function prefSet(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch {
    return;
  }
}

/** A JSON preference, or `fallback` when it is missing, unreadable or null. */
function prefJson(key, fallback) {
  const text = prefGet(key);
  if (text === null) return fallback;
  try {
    const value = JSON.parse(text);
    return value === null ? fallback : value;
  } catch {
    return fallback;
  }
}

const isRecord = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);

/** Replaces the members of `defaults` by the text members of the stored record. */
function textMembers(stored, defaults) {
  const result = { ...defaults };
  if (!isRecord(stored)) return result;
  for (const key of Object.keys(defaults)) {
    if (typeof stored[key] === 'string') result[key] = stored[key];
  }
  return result;
}

function readProfile() {
  return prefGet('zp.profil') ?? 'auto';
}

function readDocType() {
  return prefGet('zp.doctype') ?? 'auto';
}

function readFieldsOff() {
  return new Set((prefGet('zp.champs_off') ?? '').split(',').filter((code) => code !== ''));
}

function readDateParts() {
  return textMembers(prefJson('zp.dates', null), { N: 'jma', A: 'jma' });
}

function readMoi() {
  const empty = { prenom: '', nom: '', societe: '', adresse: '', telephone: '', email: '' };
  return textMembers(prefJson('zp.moi', null), empty);
}

/** The user's own fields, each {libelle, mot} with both texts non-empty. */
function readChamps() {
  const stored = prefJson('zp.champs', []);
  if (!Array.isArray(stored)) return [];
  return stored.filter(
    (field) =>
      isRecord(field) &&
      typeof field.libelle === 'string' &&
      typeof field.mot === 'string' &&
      field.libelle.trim() !== '' &&
      field.mot.trim() !== '',
  );
}

function readMode() {
  return prefGet('zp.mode_defaut') === 'pseudonymiser' ? 'pseudonymiser' : 'masquer';
}

/* ── Client state ────────────────────────────────────────────────────────────────────── */

/**
 * What the page shows. doc, analysis, terms, overrides, closed and zoom are the shown tab's;
 * mode and view belong to the page.
 */
const state = {
  doc: null,
  analysis: null,
  mode: readMode(),
  view: 'reperage',
  terms: [],
  overrides: new Map(),
  closed: new Set(),
  pseudo: new Map(),
  tabs: [],
  active: null,
  zoom: 'fit',
  profile: readProfile(),
  docType: readDocType(),
  fieldsOff: readFieldsOff(),
  dateParts: readDateParts(),
};

/* ── Terms ───────────────────────────────────────────────────────────────────────────── */

function termText(term) {
  const at = term.indexOf(TERM_SEP);
  return at < 0 ? term : term.slice(at + 1);
}

function termCat(term) {
  const at = term.indexOf(TERM_SEP);
  return at < 0 ? 'terme' : term.slice(0, at);
}

function catName(key) {
  const entry = TERM_CATS.find(([cat]) => cat === key);
  return entry ? entry[1] : 'Ajout';
}

const squeezeSpaces = (text) => text.replace(/\s+/g, ' ').trim();
const charCount = (text) => [...text].length;

/** The terms list made from the document settings and the personal preferences. */
function settingsTerms() {
  const terms = [];
  const option = (key, value) => terms.push(key + TERM_SEP + value);
  if (state.docType !== '') option('doctype', state.docType);
  if (state.profile !== '') option('profil', state.profile);
  if (state.fieldsOff.size > 0) option('champs_off', [...state.fieldsOff].join(','));
  const { N, A } = state.dateParts;
  if (N !== 'jma' || A !== 'jma') option('dates', `N=${N};A=${A}`);

  const moi = readMoi();
  const personal = (key, value) => {
    const text = squeezeSpaces(value);
    if (charCount(text) >= 3) option(key, text);
  };
  personal('personne', [moi.prenom.trim(), moi.nom.trim()].filter((part) => part).join(' '));
  personal('personne', moi.nom);
  personal('societe', moi.societe);
  for (const line of moi.adresse.split('\n')) personal('adresse', line);
  personal('telephone', moi.telephone);
  personal('email', moi.email);
  for (const field of readChamps()) option('champ', `${field.libelle.trim()}|${field.mot.trim()}`);
  return terms;
}

/** Equal keys mean that an analysis made with the one is valid for the other. */
function settingsKey() {
  return settingsTerms().join('|');
}

/** Adds a term to the shown document, or moves a term of the same text to this category. */
function putTerm(text, cat = 'terme') {
  const trimmed = text.trim();
  const folded = trimmed.toLowerCase();
  const kept = state.terms.filter((term) => termText(term).toLowerCase() !== folded);
  kept.push(cat === 'terme' ? trimmed : cat + TERM_SEP + trimmed);
  state.terms = kept;
}

/* ── Detections ──────────────────────────────────────────────────────────────────────── */

/** A detection's signature: its place, which stays the same across re-analyses. */
function sig(d) {
  const place = `${d.page}:${d.block ?? ''}:${d.char_start}:${d.char_end}`;
  return d.cell == null ? place : `${place}:${d.cell}`;
}

/** Whether a detection is ticked, after the user's overrides. */
function isOn(d, overrides = state.overrides) {
  const override = overrides.get(sig(d));
  return override === undefined ? Boolean(d.enabled) : override;
}

function colorOf(key) {
  return CAT_COLOR[key] ?? DEFAULT_COLOR;
}

/** A category's colour with alpha 0.26. */
function softColorOf(key) {
  const hex = colorOf(key);
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  return `rgba(${r}, ${g}, ${b}, 0.26)`;
}

/** Paints an element in a category: --c and --cs, which the style sheet draws with. */
function paint(element, key) {
  element.style.setProperty('--c', colorOf(key));
  element.style.setProperty('--cs', softColorOf(key));
}

/** A text on one line: each run of line breaks, with the white space around it, is a space. */
function clean(text) {
  return text.replace(/\s*[\r\n\u2028\u2029]+\s*/g, ' ');
}

/** Whether the shown document uses the page view (no analysis yet counts as PDF). */
function isPdf() {
  return !state.analysis || ['pdf', 'image'].includes(state.analysis.format);
}

function isImage() {
  return state.analysis?.format === 'image';
}

/** Why a detection is uncertain, or '' for a sure one. */
function doubtWhy(d) {
  if (d.reason.startsWith('Ajouté par vous') || d.category === 'manuel' || d.category === 'zone') {
    return '';
  }
  if (d.reason.includes('à vérifier')) return 'clé de contrôle fausse';
  if (DOUBT_REASONS.includes(d.reason)) return 'deviné sans civilité ni libellé';
  if (
    d.reason.toLowerCase() === 'numéro annoncé par « n° »' &&
    charCount(clean(d.text).replace(/\s/g, '')) <= 4
  ) {
    return 'numéro court';
  }
  return '';
}

/* ── Page elements ───────────────────────────────────────────────────────────────────── */

const $ = (id) => document.getElementById(id);

/**
 * A new element. `props` may hold className, text, title and attrs (attributes set as they
 * are); children are nodes or strings, added as text.
 */
function el(tag, props = {}, ...children) {
  const element = document.createElement(tag);
  if (props.className) element.className = props.className;
  if (props.text !== undefined) element.textContent = props.text;
  if (props.title !== undefined) element.title = props.title;
  for (const [name, value] of Object.entries(props.attrs ?? {})) element.setAttribute(name, value);
  element.append(...children);
  return element;
}

/* ── Common dialogs ──────────────────────────────────────────────────────────────────── */

/** Shows the busy indicator with a text, or hides it when called without one. */
function busy(text) {
  if (text == null) {
    $('busy').hidden = true;
    return;
  }
  $('busyText').textContent = text;
  $('busy').hidden = false;
}

let shownModal = null;

/** Whether the modal dialog is open. */
function dialogShown() {
  return !$('modal').hidden;
}

/**
 * Shows the modal dialog with `content` (a node, a string or a list of them) and one button
 * per action {label, primary, danger, stay, run}. A click runs `run`, waits for it, then
 * closes the dialog unless the action stays or another dialog has replaced this one.
 * Resolves when this dialog is closed or replaced.
 */
function modal(content, actions, { wide = false } = {}) {
  if (shownModal) shownModal.finish();
  const shown = {};
  const closed = new Promise((resolve) => {
    shown.finish = resolve;
  });
  shownModal = shown;

  const body = $('modalBody');
  body.replaceChildren(...[content].flat());
  fitPasswords(body);
  $('modal').classList.toggle('wide', wide);
  const buttons = actions.map((action) => {
    const kind = action.primary ? ' primary' : action.danger ? ' danger' : '';
    const button = el('button', {
      className: 'btn' + kind,
      text: action.label,
      attrs: { type: 'button' },
    });
    button.addEventListener('click', async () => {
      for (const other of buttons) other.disabled = true;
      try {
        await action.run?.();
      } catch (error) {
        console.error(error);
      } finally {
        if (shownModal === shown) {
          for (const other of buttons) other.disabled = false;
          if (!action.stay) closeModal();
        }
      }
    });
    return button;
  });
  $('modalActions').replaceChildren(...buttons);
  $('modal').hidden = false;
  (body.querySelector('input, textarea, select') ?? buttons.at(-1))?.focus();
  return closed;
}

function closeModal() {
  // A typed password does not outlive its dialog.
  for (const field of $('modalBody').querySelectorAll('.pw-wrap input')) field.value = '';
  $('modal').hidden = true;
  if (shownModal) shownModal.finish();
  shownModal = null;
}

/** The error dialog: the title, the host's text with its line breaks, and "Fermer". */
function errorModal(title, text) {
  return modal(
    [el('h2', { text: title }), el('div', { className: 'error-text', text })],
    [{ label: 'Fermer', primary: true }],
  );
}

const TOAST_MAX = 140;
let toastTimer = 0;

function toast(message) {
  const chars = [...message];
  const shown = chars.length > TOAST_MAX ? chars.slice(0, TOAST_MAX - 3).join('') + '…' : message;
  $('toast').textContent = shown;
  $('toast').hidden = false;
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => {
    $('toast').hidden = true;
  }, 3200);
}

/** The hint under a password and its confirmation: {text, tone} with tone '', 'bad' or 'good'. */
function passwordHint(password, confirmation) {
  const n = charCount(password);
  if (password === '' && confirmation === '') {
    return { text: "Choisissez un mot de passe d'au moins 8 caractères.", tone: '' };
  }
  if (n < 8) {
    return {
      text: `Encore un peu court : ${n} caractère${n > 1 ? 's' : ''} sur 8 minimum.`,
      tone: 'bad',
    };
  }
  if (confirmation === '') return { text: "C'est bon. Retapez-le dans le second champ.", tone: '' };
  if (password === confirmation)
    return { text: '✓ Les deux mots de passe sont identiques.', tone: 'good' };
  return { text: 'Les deux mots de passe ne correspondent pas encore.', tone: 'bad' };
}

/** Gives the dialog's password fields their show button, and a pair its hint line. */
function fitPasswords(body) {
  const fields = [...body.querySelectorAll('input[type=password]')];
  const toggles = fields.map((field) => {
    const toggle = el('button', {
      className: 'pw-toggle',
      text: 'Afficher',
      attrs: { type: 'button', 'aria-label': 'Afficher le mot de passe' },
    });
    const wrap = el('span', { className: 'pw-wrap' });
    field.replaceWith(wrap);
    wrap.append(field, toggle);
    toggle.addEventListener('click', () => {
      const show = field.type === 'password';
      for (const [i, other] of fields.entries()) {
        other.type = show ? 'text' : 'password';
        toggles[i].textContent = show ? 'Masquer' : 'Afficher';
        toggles[i].setAttribute(
          'aria-label',
          show ? 'Masquer le mot de passe' : 'Afficher le mot de passe',
        );
      }
      field.focus();
    });
    return toggle;
  });
  if (fields.length !== 2) return;
  const [password, confirmation] = fields;
  const hint = el('p', { className: 'pw-hint' });
  (confirmation.closest('label') ?? confirmation.parentElement).after(hint);
  const update = () => {
    const { text, tone } = passwordHint(password.value, confirmation.value);
    hint.textContent = text;
    hint.className = tone ? `pw-hint ${tone}` : 'pw-hint';
  };
  password.addEventListener('input', update);
  confirmation.addEventListener('input', update);
  update();
}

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

/** The shown analysis for the shown tab, the kept one for the others. */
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
    analysis.detections.some((d) => doubtWhy(d) !== '');
  return uncertain ? 'check' : 'ok';
}

function tickedCount(tab) {
  const overrides = tab.id === state.active ? state.overrides : tab.overrides;
  return analysisOf(tab).detections.filter((d) => isOn(d, overrides)).length;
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
    zoom: 'fit',
    renders: new Map(),
    seen: false,
    sheet: 0,
    sheetPage: new Map(),
    pageCells: new Map(),
    rowFilter: false,
    cellSel: null,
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
    const progress = `Ouverture des documents : ${i + 1} sur ${n}…`;
    busy(progress);
    // With several files the count stays on screen while each one opens; a single file
    // shows what its reading involves.
    await openPath(path, n > 1 ? progress : undefined);
    busy();
  }
  const tabs = state.tabs.length;
  if (tabs <= 1) return;
  const check = state.tabs.filter((tab) => tabStatus(tab) === 'check').length;
  toast(
    `${tabs} documents ouverts.` +
      (check > 0 ? ` ${check} sont à vérifier en priorité (pastille orange sur l'onglet).` : '') +
      ` Quand tout est prêt, cliquez sur « Exporter les ${tabs} documents ».`,
  );
}

/** Opens one file in a new tab; resolves with the opened document, or null. */
function openPath(path, progress) {
  const busyText = progress ?? (extOf(path) === 'pdf' ? PDF_BUSY : DOCUMENT_BUSY);
  return openDocument(() => invoke('ouvrir_document', { path, termes: settingsTerms() }), busyText);
}

/** Opens the sample document in a new tab; resolves with the opened document, or null. */
function openExample() {
  return openDocument(() => invoke('ouvrir_exemple', { termes: settingsTerms() }), DOCUMENT_BUSY);
}

async function openDocument(call, busyText) {
  busy(busyText);
  try {
    let opened;
    try {
      opened = await call();
    } catch (message) {
      busy();
      await errorModal("Impossible d'ouvrir ce document", message);
      return null;
    }
    if (opened.already && findTab(opened.id)) {
      await showTab(opened.id);
      toast(`« ${opened.name} » est déjà ouvert.`);
      return null;
    }
    state.tabs.push(newTab(opened));
    await showTab(opened.id, true);
    return opened;
  } finally {
    busy();
  }
}

/** Stores a new analysis of the shown document and redraws. */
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
  try {
    await invoke('activer_document', { id });
  } catch (message) {
    errorModal('Onglet indisponible', message);
    return;
  }
  if (ticket !== showing) return;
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
  $('zoombar').hidden = false;
  $('btnExport').disabled = false;
  $('pages').replaceChildren();
  renderTip();
  renderAll();
  if (isPdf()) buildPages();
  else buildTextView();
  buildThumbs();
  applyZoom(false);
  $('viewer').scrollTop = fresh ? 0 : tab.scroll;
  $('panelToggle').hidden = false;
  renderTabs();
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
  try {
    await invoke('fermer_document', { id });
  } catch (message) {
    console.error(message);
  }
  const place = state.tabs.indexOf(tab);
  if (place < 0) return;
  state.tabs.splice(place, 1);
  if (id === state.active) {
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
  element.append(
    el('span', { className: 'name', text: tab.doc.name }),
    el('span', { className: 'count', text: String(tickedCount(tab)) }),
    el('button', {
      className: 'close',
      text: '×',
      attrs: { type: 'button', 'aria-label': "Fermer l'onglet" },
    }),
  );
  return element;
}

/** Rebuilds the tab bar. */
function renderTabs() {
  const open = state.tabs.length > 0;
  $('tabs').hidden = !open;
  document.body.classList.toggle('has-tabs', open);
  const strip = $('tabStrip');
  const scroll = strip.scrollLeft;
  strip.classList.toggle('dense', state.tabs.length > 6);
  const several = state.tabs.length > 1;
  strip.replaceChildren(...state.tabs.map((tab) => tabElement(tab, several)));
  strip.scrollLeft = scroll;
  $('tabSummary').hidden = !several;
  if (several) {
    const check = state.tabs.filter((tab) => tabStatus(tab) === 'check').length;
    $('tabCounts').textContent =
      `${state.tabs.length - check} prêt(s)` + (check > 0 ? ` · ${check} à vérifier` : '');
    $('btnExportAll').textContent = `Exporter les ${state.tabs.length} documents…`;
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

/* ── Redraw and re-search ────────────────────────────────────────────────────────────── */

/** The one redraw after any change of the ticks, the mode or the analysis. */
function renderAll() {
  if (!state.doc) return;
  computePseudonyms();
  $('btnTable').hidden = state.mode !== 'pseudonymiser';
  renderSummary();
  renderChips();
  renderWarnings();
  renderGroups();
  renderZones();
  renderThumbs();
  renderDocBlock();
  if (state.tabs.length > 0) renderTabs();
}

/** Searches the shown document again with its added terms and the settings. */
async function applyTerms() {
  const id = state.active;
  busy('Recherche des termes…');
  try {
    const analysis = await invoke('definir_termes', {
      terms: [...state.terms, ...settingsTerms()],
    });
    const tab = findTab(id);
    if (!tab) return;
    if (id === state.active) setAnalysis(analysis);
    else tab.analysis = analysis;
    tab.settings = settingsKey();
  } catch (message) {
    busy();
    errorModal('Recherche impossible', message);
  } finally {
    busy();
  }
}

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
    for (const element of pages.querySelectorAll('.page[data-rw]')) loadPage(element);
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

/** Asks the page's image at the width its element now needs, unless it has one as wide. */
async function loadPage(element) {
  const width = renderWidth(element.clientWidth, window.devicePixelRatio);
  if (Number(element.dataset.rw ?? 0) >= width) return;
  element.dataset.rw = String(width);
  const id = state.active;
  const url = await render(id, Number(element.dataset.page), width);
  const image = element.querySelector('img');
  if (!url || id !== state.active || !element.isConnected) return;
  if (Number(image.dataset.width ?? 0) > width) return;
  image.dataset.width = String(width);
  image.src = url;
  image.hidden = false;
}

function observeNearViewer(root, margin, onNear) {
  const observer = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        observer.unobserve(entry.target);
        onNear(entry.target);
      }
    },
    { root, rootMargin: `${margin}px 0px` },
  );
  return observer;
}

function pageImage() {
  const image = el('img', { attrs: { alt: '', draggable: 'false' } });
  image.hidden = true;
  return image;
}

/** Rebuilds the page container with one element per page of the shown analysis. */
function buildPages() {
  pageObserver?.disconnect();
  const container = $('pages');
  container.replaceChildren();
  pageObserver = observeNearViewer($('viewer'), 600, loadPage);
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

/** Redraws the detections on every page; the text or sheet view for a document without pages. */
function renderZones() {
  if (!isPdf()) {
    renderText();
    return;
  }
  if (!state.analysis) return;
  const pages = new Map(state.analysis.pages.map((page) => [page.index, page]));
  for (const element of $('pages').querySelectorAll('.page')) {
    const page = pages.get(Number(element.dataset.page));
    if (!page) continue;
    const layer = element.querySelector('.marks');
    const scale = (element.clientWidth || BASE_W) / page.width;
    const marks = [];
    for (const d of state.analysis.detections) {
      if (d.page !== page.index) continue;
      d.rects.forEach((rect, i) => marks.push(pageMark(d, rect, page, scale, i === 0)));
    }
    layer.replaceChildren(...marks);
  }
}

function detectionById(id) {
  return state.analysis?.detections.find((d) => d.id === id);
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
  const ticked = state.analysis.detections.filter((d) => d.page === page && isOn(d));
  return { categories: [...new Set(ticked.map((d) => d.category))], count: ticked.length };
}

function buildThumbs() {
  thumbObserver?.disconnect();
  thumbObserver = null;
  const column = $('thumbs');
  column.replaceChildren();
  const pages = state.analysis?.pages ?? [];
  column.hidden = !isPdf() || pages.length < 2;
  if (column.hidden) return;
  const id = state.active;
  thumbObserver = observeNearViewer(column, 300, async (thumb) => {
    const url = await render(id, Number(thumb.dataset.page), THUMB_W);
    if (!url || id !== state.active || !thumb.isConnected) return;
    const image = thumb.querySelector('img');
    image.src = url;
    image.hidden = false;
  });
  for (const page of pages) {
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
    column.append(thumb);
    thumbObserver.observe(thumb);
  }
  renderThumbs();
  markCurrentThumb();
}

function scrollToPage(index) {
  const viewer = $('viewer');
  const element = $('pages').querySelector(`.page[data-page="${index}"]`);
  if (!element) return;
  viewer.scrollTop +=
    element.getBoundingClientRect().top - viewer.getBoundingClientRect().top - 26;
}

function renderThumbs() {
  if (!state.analysis) return;
  for (const thumb of $('thumbs').querySelectorAll('.thumb')) {
    const page = Number(thumb.dataset.page);
    const { categories, count } = pageDots(page);
    const dots = categories.slice(0, 5).map((category) => {
      const dot = el('i', { className: 'dot' });
      paint(dot, category);
      return dot;
    });
    if (count > 0) dots.push(el('b', { text: String(count) }));
    thumb.querySelector('.dots').replaceChildren(...dots);
    thumb.title = `Page ${page + 1} — ${count} élément(s) à traiter`;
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

/* ── Text and sheet views ────────────────────────────────────────────────────────────── */

const SHEET_NAMES = 'Noms des onglets';
const PAGE_ROWS = 1000;

const frenchNumber = (n) => n.toLocaleString('fr-FR');
const isBlank = (text) => text.trim() === '';

/** Column 1 is A, 26 is Z, 27 is AA: bijective base 26. */
function colName(n) {
  let name = '';
  for (let rest = n; rest > 0; rest = Math.floor((rest - 1) / 26)) {
    name = String.fromCharCode(65 + ((rest - 1) % 26)) + name;
  }
  return name;
}

function isSheetView() {
  return ['xlsx', 'csv'].includes(state.analysis?.format) && state.analysis.sheets.length > 0;
}

function shownTab() {
  return findTab(state.active);
}

/** The index of the sheet shown, within the sheets that exist. */
function sheetIdx() {
  const count = state.analysis.sheets.length;
  return Math.max(0, Math.min(shownTab()?.sheet ?? 0, count - 1));
}

function setSheet(index) {
  const tab = shownTab();
  if (tab) tab.sheet = index;
}

/** Whether a detection lies in a cell's part of its block (the whole block without a part). */
function inCellPart(d, cell) {
  return cell.start == null || (d.char_start < cell.end && d.char_end > cell.start);
}

/** The first cell, in sheet order, that shows a block (and the detection, for a CSV part). */
function cellOfBlock(block, d) {
  for (const [sheet, view] of state.analysis.sheets.entries()) {
    const cell = view.cells.find((c) => c.block === block && (!d || inCellPart(d, c)));
    if (cell) return { sheet, row: cell.row, col: cell.col };
  }
  return null;
}

/** The detections of each block, those chosen as whole cells left out, in analysis order. */
function detectionsByBlock() {
  const byBlock = new Map();
  for (const d of state.analysis.detections) {
    if (d.block == null || d.cell != null) continue;
    if (!byBlock.has(d.block)) byBlock.set(d.block, []);
    byBlock.get(d.block).push(d);
  }
  return byBlock;
}

function highlight(d, text) {
  const shown = showsLabel(d) ? (state.pseudo.get(d.key) ?? text) : text;
  const element = el('span', {
    className: markClasses('hl', d),
    text: shown,
    title: markTooltip(d),
    attrs: { 'data-id': d.id },
  });
  paint(element, d.category);
  return element;
}

/**
 * The nodes of a block's text from `from` to `to` with its detections highlighted at their
 * code-point offsets; of overlapping detections the first shown wins.
 */
function blockNodes(text, detections, from = 0, to = undefined) {
  const chars = [...text];
  const end = to ?? chars.length;
  const shown = detections
    .filter((d) => d.char_start >= from && d.char_end <= end)
    .sort((a, b) => a.char_start - b.char_start || b.char_end - a.char_end);
  const nodes = [];
  let at = from;
  for (const d of shown) {
    if (d.char_start < at) continue;
    nodes.push(chars.slice(at, d.char_start).join(''));
    nodes.push(highlight(d, chars.slice(d.char_start, d.char_end).join('')));
    at = d.char_end;
  }
  nodes.push(chars.slice(at, end).join(''));
  return nodes.filter((node) => node !== '');
}

function buildTextView() {
  pageObserver?.disconnect();
  pageObserver = null;
  $('pages').replaceChildren(el('div', { className: 'textdoc' }));
  renderText();
}

/** Redraws the text view or the sheet view of the shown document. */
function renderText() {
  const frame = $('pages').querySelector('.textdoc');
  if (!frame || !state.analysis) return;
  frame.classList.toggle('sheet', isSheetView());
  if (isSheetView()) renderSheet(frame);
  else renderBlocks(frame);
}

function renderBlocks(frame) {
  const byBlock = detectionsByBlock();
  const boxes = state.analysis.format === 'xlsx';
  const nodes = [];
  let lastLabel = '';
  for (const block of state.analysis.blocks) {
    if (boxes && isBlank(block.text)) continue;
    if (block.label !== '' && block.label !== lastLabel) {
      nodes.push(el('h3', { className: 'block-label', text: block.label }));
      lastLabel = block.label;
    }
    const element = el(
      boxes ? 'div' : 'p',
      { className: boxes ? 'cell' : 'para', attrs: { 'data-b': String(block.index) } },
      ...blockNodes(block.text, byBlock.get(block.index) ?? []),
    );
    nodes.push(element);
  }
  if (!state.analysis.blocks.some((block) => !isBlank(block.text))) {
    frame.replaceChildren(el('p', { className: 'empty-text', text: 'Ce document ne contient pas de texte lisible.' }));
    return;
  }
  frame.replaceChildren(...(boxes ? [el('div', { className: 'cells' }, ...nodes)] : nodes));
}

/* Sheet view */

const rowReads = new Map();

/** Reads a page of rows once; the view is drawn again when it comes. */
function readRows(tab, sheet, page, first, last) {
  const key = `${tab.id}:${sheet}:${page}`;
  if (rowReads.has(key)) return;
  const reading = invoke('cellules_onglet', { onglet: sheet, debut: first, fin: last }).then(
    (cells) => {
      tab.pageCells.set(`${sheet}:${page}`, cells);
      if (tab.id === state.active) renderText();
    },
    (message) => {
      rowReads.delete(key);
      errorModal('Lecture impossible', message);
    },
  );
  rowReads.set(key, reading);
}

/** The n-th block labelled with the sheets' names is the n-th sheet's name. */
function nameBlock(sheet) {
  return state.analysis.blocks.filter((block) => block.label === SHEET_NAMES)[sheet];
}

/** A sheet's name as the tab shows it: in the preview, masked when its name is treated. */
function sheetShownName(sheet) {
  const view = state.analysis.sheets[sheet];
  const block = nameBlock(sheet);
  if (state.view !== 'apercu' || !block) return view.name;
  const ticked = state.analysis.detections.filter(
    (d) => d.block === block.index && d.cell == null && isOn(d),
  );
  if (ticked.length === 0) return view.name;
  const fallback = `Onglet ${sheet + 1}`;
  if (state.mode === 'masquer') return fallback;
  const chars = [...block.text];
  for (const d of [...ticked].sort((a, b) => b.char_start - a.char_start)) {
    chars.splice(d.char_start, d.char_end - d.char_start, state.pseudo.get(d.key) ?? '');
  }
  const name = chars.join('').replace(/[[\]]/g, '').trim();
  return name !== '' && charCount(name) <= 31 ? name : fallback;
}

/** What the grid of one sheet needs: the cells shown and the ranks of rows and columns. */
function sheetGrid(tab, index) {
  const sheet = state.analysis.sheets[index];
  const headerRow = sheet.cells.length > 0 ? Math.min(...sheet.cells.map((c) => c.row)) : 1;
  const total = Math.max(sheet.total_rows, sheet.rows);
  const page = tab.sheetPage.get(index) ?? 0;
  const first = page * PAGE_ROWS + 1;
  const last = Math.min(total, first + PAGE_ROWS - 1);
  const grid = { sheet, index, headerRow, total, page, first, last };
  if (page === 0) return { ...grid, cells: sheet.cells, rows: sheet.rows, cols: sheet.cols };
  const cells = tab.pageCells.get(`${index}:${page}`);
  if (!cells) return { ...grid, cells: null };
  return {
    ...grid,
    cells: [...sheet.cells.filter((c) => c.row === headerRow), ...cells],
    rows: last,
    cols: Math.max(sheet.cols, ...cells.map((c) => c.col), 1),
  };
}

/** The rows a detection lies in, and the sensitive columns, of the cells shown. */
function sheetMarks(grid, byBlock) {
  const dataRows = new Set();
  const sensitive = new Set();
  const picked = new Map();
  for (const d of state.analysis.detections) {
    if (d.cell?.startsWith(`${grid.index}!`)) picked.set(d.cell.slice(d.cell.indexOf('!') + 1), d);
  }
  for (const cell of grid.cells) {
    const ref = colName(cell.col) + cell.row;
    const own = (byBlock.get(cell.block) ?? []).filter((d) => inCellPart(d, cell));
    if (own.length > 0 || picked.has(ref)) dataRows.add(cell.row);
    if (own.some((d) => d.reason.startsWith('Colonne « '))) sensitive.add(cell.col);
  }
  for (const ref of picked.keys()) dataRows.add(Number(ref.replace(/^[A-Z]+/, '')));
  return { dataRows, sensitive, picked };
}

function cellHighlight(d, cell) {
  const preview = state.view === 'apercu';
  const classes = ['hl'];
  if (isOn(d)) classes.push('on');
  if (!preview) classes.push('rep');
  else classes.push(d.general != null ? 'general' : state.mode);
  let shown = cell.text;
  if (preview && isOn(d)) {
    if (d.general != null) shown = d.general;
    else if (state.mode === 'pseudonymiser') shown = state.pseudo.get(d.key) ?? cell.text;
  }
  const what = d.general != null ? `généralisée : ${d.general}` : 'cellule choisie à la main';
  const action = isOn(d) ? 'ne pas masquer' : 'masquer';
  const element = el('span', {
    className: classes.join(' '),
    text: shown,
    title: `${d.category_label} — ${what}\n(cliquer pour ${action} ; clic droit pour changer)`,
    attrs: { 'data-id': d.id },
  });
  paint(element, d.category);
  return element;
}

function inRange(range, sheet, row, col) {
  return (
    range != null &&
    range.sheet === sheet &&
    row >= range.r1 &&
    row <= range.r2 &&
    col >= range.c1 &&
    col <= range.c2
  );
}

function gridCell(cell, marks, byBlock) {
  const blocks = state.analysis.blocks;
  if (!cell) return el('td');
  const picked = marks.picked.get(colName(cell.col) + cell.row);
  if (picked) return el('td', { className: 'picked' }, cellHighlight(picked, cell));
  if (cell.block == null) return el('td', { className: 'num', text: cell.text });
  const block = blocks.find((b) => b.index === cell.block);
  const detections = byBlock.get(cell.block) ?? [];
  if (cell.start != null) {
    const part = el(
      'span',
      { className: 'ct', attrs: { 'data-b': String(cell.block), 'data-off': String(cell.start) } },
      ...blockNodes(block?.text ?? '', detections, cell.start, cell.end),
    );
    return el('td', {}, part);
  }
  const whole = el(
    'span',
    { className: 'ct', attrs: { 'data-b': String(cell.block) } },
    ...blockNodes(block?.text ?? '', detections),
  );
  return el('td', {}, whole);
}

function gridTable(grid, marks, byBlock, tab) {
  const at = new Map(grid.cells.map((cell) => [`${cell.row}:${cell.col}`, cell]));
  const columns = Array.from({ length: grid.cols }, (_, i) => i + 1);
  const head = el(
    'tr',
    {},
    el('th', { className: 'corner' }),
    ...columns.map((col) => {
      const sensitive = marks.sensitive.has(col);
      return el('th', {
        className: sensitive ? 'col sensitive' : 'col',
        text: colName(col),
        title: 'Cliquer pour choisir toute la colonne' + (sensitive ? ' (colonne sensible)' : ''),
        attrs: { 'data-col': String(col) },
      });
    }),
  );
  let rows;
  if (grid.page === 0) rows = Array.from({ length: grid.rows }, (_, i) => i + 1);
  else {
    rows = [grid.headerRow];
    for (let row = grid.first; row <= grid.last; row++) if (row !== grid.headerRow) rows.push(row);
  }
  if (tab.rowFilter) {
    rows = rows.filter((row) => row === grid.headerRow || marks.dataRows.has(row));
  }
  const body = rows.map((row) => {
    const cells = columns.map((col) => {
      const td = gridCell(at.get(`${row}:${col}`), marks, byBlock);
      td.dataset.row = String(row);
      td.dataset.col = String(col);
      if (inRange(tab.cellSel, grid.index, row, col)) td.classList.add('sel');
      return td;
    });
    return el(
      'tr',
      { className: row === grid.headerRow ? 'head' : '' },
      el('th', {
        className: 'rownum',
        text: String(row),
        title: 'Cliquer pour choisir toute la ligne',
        attrs: { 'data-row': String(row) },
      }),
      ...cells,
    );
  });
  return el('table', { className: 'grid' }, el('thead', {}, head), el('tbody', {}, ...body));
}

/** Ticked detections of a sheet: its whole cells, and those in its cells' or name's blocks. */
function sheetCount(sheet) {
  const blocks = new Set(state.analysis.sheets[sheet].cells.map((cell) => cell.block));
  const name = nameBlock(sheet);
  if (name) blocks.add(name.index);
  return state.analysis.detections.filter((d) => {
    if (!isOn(d)) return false;
    if (d.cell != null) return d.cell.startsWith(`${sheet}!`);
    return d.block != null && blocks.has(d.block);
  }).length;
}

function sheetTabs(shown) {
  return el(
    'div',
    { className: 'sheet-tabs' },
    ...state.analysis.sheets.map((view, k) => {
      const button = el('button', {
        className: k === shown ? 'sheet-tab on' : 'sheet-tab',
        title: view.name,
        attrs: { type: 'button', 'data-sheet': String(k) },
      });
      button.append(el('span', { text: sheetShownName(k) }));
      if (view.hidden) button.append(el('span', { className: 'hidden-mark', text: 'masqué' }));
      const count = sheetCount(k);
      if (count > 0) button.append(el('span', { className: 'count', text: String(count) }));
      return button;
    }),
  );
}

/** The blocks no cell shows, grouped under their labels. */
function outsideText(byBlock) {
  const shownBlocks = new Set(
    state.analysis.sheets.flatMap((view) => view.cells.map((cell) => cell.block)),
  );
  const blocks = state.analysis.blocks.filter(
    (block) => !shownBlocks.has(block.index) && !isBlank(block.text) && block.label !== 'Cellules',
  );
  if (blocks.length === 0) return null;
  const nameBlocks = state.analysis.blocks.filter((block) => block.label === SHEET_NAMES);
  const box = el('div', { className: 'outside' });
  let lastLabel = null;
  for (const block of blocks) {
    if (block.label !== lastLabel) {
      box.append(el('h3', { className: 'block-label', text: block.label || 'Autre contenu' }));
      lastLabel = block.label;
    }
    const detections = byBlock.get(block.index) ?? [];
    const sheet = nameBlocks.indexOf(block);
    if (state.view === 'apercu' && sheet >= 0 && detections.some((d) => isOn(d))) {
      box.append(
        el(
          'div',
          { className: 'cell' },
          el('span', {
            className: 'hl on pseudonymiser',
            text: sheetShownName(sheet),
            title: `Nom d'origine : ${block.text}`,
          }),
        ),
      );
      continue;
    }
    box.append(
      el(
        'div',
        { className: 'cell', attrs: { 'data-b': String(block.index) } },
        ...blockNodes(block.text, detections),
      ),
    );
  }
  return box;
}

function sheetBar(tab, grid) {
  const filter = el('input', { attrs: { type: 'checkbox', id: 'rowFilter' } });
  filter.checked = tab.rowFilter;
  filter.addEventListener('change', () => {
    tab.rowFilter = filter.checked;
    renderText();
  });
  const bar = el(
    'div',
    { className: 'sheet-bar' },
    el('label', {}, filter, ' Lignes avec des données seulement'),
  );
  if (grid.total <= PAGE_ROWS) return bar;
  const turn = (step) => {
    tab.sheetPage.set(grid.index, grid.page + step);
    renderText();
    $('viewer').scrollTop = 0;
  };
  const previous = el('button', { className: 'btn small', text: '‹ Précédentes', attrs: { type: 'button' } });
  previous.disabled = grid.page === 0;
  previous.addEventListener('click', () => turn(-1));
  const next = el('button', { className: 'btn small', text: 'Suivantes ›', attrs: { type: 'button' } });
  next.disabled = grid.last >= grid.total;
  next.addEventListener('click', () => turn(1));
  const where = `Lignes ${frenchNumber(grid.first)} à ${frenchNumber(grid.last)} sur ${frenchNumber(grid.total)}`;
  bar.append(el('span', { className: 'pager' }, previous, el('span', { className: 'pager-text', text: where }), next));
  return bar;
}

function renderSheet(frame) {
  const tab = shownTab();
  const index = sheetIdx();
  const grid = sheetGrid(tab, index);
  if (grid.cells === null) {
    frame.replaceChildren(
      el('p', {
        className: 'empty-text',
        text: `Lecture des lignes ${frenchNumber(grid.first)} à ${frenchNumber(grid.last)}…`,
      }),
    );
    readRows(tab, index, grid.page, grid.first, grid.last);
    return;
  }
  const byBlock = detectionsByBlock();
  const marks = sheetMarks(grid, byBlock);
  const nodes = [];
  if (grid.sheet.hidden) {
    nodes.push(
      el('p', {
        className: 'note hidden-sheet',
        text: 'Onglet masqué dans Excel : il est analysé et traité comme les autres.',
      }),
    );
  }
  if (grid.sheet.truncated && grid.total <= PAGE_ROWS) {
    nodes.push(
      el('p', {
        className: 'note sheet-note',
        text: 'Feuille très large : seules les 60 premières colonnes sont affichées. Tout le classeur est analysé et traité.',
      }),
    );
  }
  if (grid.cells.length > 0) nodes.push(sheetBar(tab, grid));
  nodes.push(
    grid.cells.length === 0
      ? el('p', { className: 'empty-text', text: 'Cet onglet est vide.' })
      : el('div', { className: 'grid-wrap' }, gridTable(grid, marks, byBlock, tab)),
  );
  nodes.push(sheetTabs(index));
  const outside = outsideText(byBlock);
  if (outside) nodes.push(outside);
  frame.replaceChildren(...nodes);
  const table = frame.querySelector('.grid');
  if (table) bindCellSelection(table, grid);
  for (const button of frame.querySelectorAll('.sheet-tab')) {
    button.addEventListener('click', () => {
      setSheet(Number(button.dataset.sheet));
      renderText();
      $('viewer').scrollTop = 0;
    });
  }
}

function bindTextView() {
  $('pages').addEventListener('click', (event) => {
    const mark = event.target.closest('.textdoc .hl[data-id]');
    if (!mark) return;
    if (!isBlank(window.getSelection()?.toString() ?? '')) return;
    const d = detectionById(mark.dataset.id);
    if (d) toggle(d);
  });
}

/* ── Review panel: summary, detection list, added terms ──────────────────────────────── */

const PSEUDO_PREFIX = Object.freeze({
  personne: 'PERSONNE',
  email: 'EMAIL',
  telephone: 'TELEPHONE',
  iban: 'IBAN',
  nir: 'NIR',
  carte_bancaire: 'CARTE',
  siret: 'SIRET',
  adresse: 'ADRESSE',
  lieu: 'LIEU',
  date: 'DATE',
  plaque: 'PLAQUE',
  identifiant: 'NUMERO',
  societe: 'SOCIETE',
  terme: 'AJOUT',
  manuel: 'TEXTE',
  zone: 'ZONE',
});

const openEntities = new Set();
const entityCursor = new Map();
const sureKeys = new WeakMap();

/** The ids of a tab's ticked detections, in analysis order: what its export treats. */
function tickedIds(tab) {
  const overrides = tab.id === state.active ? state.overrides : tab.overrides;
  return analysisOf(tab)
    .detections.filter((d) => isOn(d, overrides))
    .map((d) => d.id);
}

/** Whether a detection goes to "À vérifier": doubtful, and its entity found nowhere for sure. */
function isDoubt(d, analysis = state.analysis) {
  if (doubtWhy(d) === '') return false;
  if (!sureKeys.has(analysis)) {
    sureKeys.set(
      analysis,
      new Set(analysis.detections.filter((other) => doubtWhy(other) === '').map((o) => o.key)),
    );
  }
  return !sureKeys.get(analysis).has(d.key);
}

const fromUser = (d) => d.reason.startsWith('Ajouté par vous');
const handMade = (d) => d.category === 'manuel' || d.category === 'zone';

/** The prefix of a pseudonym label: the key's upper-case head, else the category's. */
function pseudoPrefix(d) {
  const head = d.key.split(':')[0];
  if (/^[A-Z_]+$/.test(head)) return head;
  return PSEUDO_PREFIX[d.category] ?? 'DONNEE';
}

/** The labels the export will give, numbered per prefix in order of first ticked occurrence. */
function computePseudonyms(analysis = state.analysis, ticked = isOn) {
  const labels = new Map();
  const counters = new Map();
  for (const d of analysis.detections) {
    if (!ticked(d) || d.general != null || labels.has(d.key)) continue;
    const prefix = pseudoPrefix(d);
    const n = (counters.get(prefix) ?? 0) + 1;
    counters.set(prefix, n);
    labels.set(d.key, `[${prefix}_${n}]`);
  }
  state.pseudo = labels;
  return labels;
}

/** Where a detection of an Office or text document lies. */
function blockLabel(d) {
  const sheets = isSheetView();
  if (sheets && d.cell != null) {
    const bang = d.cell.indexOf('!');
    const sheet = state.analysis.sheets[Number(d.cell.slice(0, bang))];
    return `${sheet?.name ?? ''} ! ${d.cell.slice(bang + 1)}`;
  }
  const block = state.analysis.blocks.find((b) => b.index === d.block);
  if (sheets && block) {
    if (block.label === SHEET_NAMES) return "nom d'onglet";
    const cell = cellOfBlock(block.index, d);
    if (cell) {
      const ref = colName(cell.col) + cell.row;
      if (state.analysis.format === 'csv') return `cellule ${ref}`;
      return `${state.analysis.sheets[cell.sheet].name} ! ${ref}`;
    }
  }
  if (!block || block.label === '') return '';
  return block.label
    .replace('Diapositive ', 'diapo ')
    .replace('Notes de la diapositive ', 'notes ')
    .replace('Feuille ', 'feuille ')
    .toLowerCase();
}

function placeOf(d) {
  return isPdf() ? `p. ${d.page + 1}` : blockLabel(d);
}

function toggle(d) {
  state.overrides.set(sig(d), !isOn(d));
  renderAll();
}

function setTicks(detections, on) {
  for (const d of detections) state.overrides.set(sig(d), on);
  renderAll();
}

/** Ticks them all unless all are ticked, then unticks them all. */
function flipAll(detections) {
  setTicks(detections, !detections.every((d) => isOn(d)));
}

/** The reliability notice: {style, bold, rest}. */
function reliability(analysis, outExt) {
  const n = analysis.ocr_pages.length;
  if (!['pdf', 'image'].includes(analysis.format)) {
    return {
      style: 'high',
      bold: 'Fiabilité : élevée',
      rest: `— texte lu directement dans le fichier ${FORMAT_NAME[outExt] ?? ''}. Les images qu'il contient ne sont pas lues.`,
    };
  }
  if (analysis.format === 'image') {
    return {
      style: 'low',
      bold: 'Fiabilité : à relire',
      rest:
        n > 0
          ? "— image lue par OCR, sur cet ordinateur. Une donnée mal écrite ou peu lisible peut échapper à la lecture : relisez et tracez un cadre sur ce qui manque (visage, signature, logo…). L'image produite est neuve : ses métadonnées (EXIF, position GPS, appareil) ne sont pas reprises."
          : '— aucun texte lu dans cette image. Tracez un cadre sur chaque élément à masquer.',
    };
  }
  if (n > 0) {
    const s = n > 1 ? 's' : '';
    return {
      style: 'low',
      bold: 'Fiabilité : à relire',
      rest: `— ${n} page${s} scannée${s} lue${s} par OCR, sur cet ordinateur. Une donnée mal écrite ou peu lisible peut échapper à la lecture : relisez chaque page et tracez un cadre sur ce qui manque. Sur ces pages, l'image est noircie et le masquage ne peut pas être annulé.`,
    };
  }
  return {
    style: 'high',
    bold: 'Fiabilité : élevée',
    rest: '— document texte, chaque caractère est connu.',
  };
}

function renderSummary() {
  const detections = state.analysis.detections;
  const tile = (value, caption, className = 'stat') =>
    el('div', { className }, el('b', { text: value }), el('span', { text: caption }));
  $('summary').replaceChildren(
    tile(String(detections.filter((d) => isOn(d)).length), `à ${state.mode}`),
    tile(String(detections.length), 'éléments détectés'),
    tile('●', 'Hors ligne', 'stat offline'),
  );
  const notice = reliability(state.analysis, state.doc.out_ext);
  const box = $('reliability');
  box.className = notice.style;
  box.replaceChildren(el('b', { text: notice.bold }), ' ', notice.rest);
}

function renderWarnings() {
  const warnings = state.analysis.warnings;
  $('warnings').hidden = warnings.length === 0;
  $('warnings').replaceChildren(...warnings.map((text) => el('p', { text })));
}

function renderChips() {
  $('chips').replaceChildren(
    ...state.terms.map((term) => {
      const cat = termCat(term);
      const remove = el('button', {
        className: 'chip-x',
        text: '×',
        attrs: { type: 'button', 'aria-label': 'Retirer' },
      });
      const chip = el(
        'span',
        { className: 'chip', title: 'Cliquer pour changer de catégorie' },
        el('b', { text: catName(cat) }),
        ' ',
        termText(term),
        remove,
      );
      paint(chip, cat);
      remove.addEventListener('click', (event) => {
        event.stopPropagation();
        state.terms = state.terms.filter((other) => other !== term);
        applyTerms();
      });
      chip.addEventListener('click', (event) => chipClicked(term, event));
      return chip;
    }),
  );
}

function tickBox(detections) {
  const box = el('input', { attrs: { type: 'checkbox' } });
  const ticked = detections.filter((d) => isOn(d)).length;
  box.checked = ticked === detections.length;
  box.indeterminate = ticked > 0 && ticked < detections.length;
  box.addEventListener('click', (event) => {
    event.stopPropagation();
    event.preventDefault();
    flipAll(detections);
  });
  return box;
}

function groupKey(d) {
  return isDoubt(d) ? 'doute' : d.category;
}

function entityKey(d) {
  return handMade(d) ? `id:${d.id}` : d.key;
}

/** Items of a list in order of first occurrence of their key. */
function gather(items, keyOf) {
  const groups = new Map();
  for (const item of items) {
    const key = keyOf(item);
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(item);
  }
  return groups;
}

function doubtTag(d) {
  return el('div', {
    className: 'doubt-tag',
    text: `${d.category_label} · ${doubtWhy(d)}`,
    title: d.reason,
  });
}

function ocrTag() {
  return el('div', {
    className: 'ocr-tag',
    text: 'lu par OCR',
    title: "Lu sur une image par OCR : vérifiez l'orthographe sur le document",
  });
}

function smallButton(text, title, run) {
  const button = el('button', { className: 'mini', text, title, attrs: { type: 'button' } });
  button.addEventListener('click', (event) => {
    event.stopPropagation();
    run(event);
  });
  return button;
}

function categoryButton(detections) {
  return smallButton('catégorie…', 'Lui donner une catégorie (toutes ses occurrences suivent)', (event) =>
    chooseCategory(detections, { x: event.clientX, y: event.clientY }, detections[0].category),
  );
}

function itemRow(d, sub, doubt) {
  const on = isOn(d);
  const text = el('div', { className: 'item-text' }, el('span', { text: clean(d.text) }));
  if (state.mode === 'pseudonymiser' && on && !sub) {
    text.append(el('span', { className: 'pseudo', text: ` → ${state.pseudo.get(d.key) ?? ''}` }));
  }
  if (!sub && doubt) text.append(doubtTag(d));
  else if (!sub && d.ocr) text.append(ocrTag());
  const row = el(
    'div',
    { className: `item${on ? '' : ' off'}${sub ? ' sub' : ''}`, title: d.reason },
    tickBox([d]),
    text,
    el('span', { className: 'place', text: placeOf(d) }),
  );
  if (d.category === 'manuel') {
    row.append(
      smallButton('toutes', 'Rechercher et masquer toutes les occurrences de ce texte', () =>
        addAsTerm(d),
      ),
    );
  }
  if (handMade(d)) {
    row.append(smallButton('×', 'Retirer cette sélection', () => removeManual(d)));
  } else if (!sub && (doubt || fromUser(d))) {
    row.append(categoryButton([d]));
  }
  row.addEventListener('click', () => focusDetection(d));
  return row;
}

/** Page numbers from 1, distinct, in order; more than three as the first and the last. */
function pagesText(detections) {
  const pages = [...new Set(detections.map((d) => d.page + 1))];
  return 'p. ' + (pages.length > 3 ? `${pages[0]}–${pages.at(-1)}` : pages.join(', '));
}

function entityRow(key, occurrences, doubt) {
  const first = occurrences[0];
  const texts = occurrences.map((d) => clean(d.text));
  const name = texts.reduce((longest, text) => (text.length > longest.length ? text : longest));
  const open = openEntities.has(key);
  const caret = el('button', {
    className: 'caret-btn',
    text: open ? '▾' : '▸',
    attrs: { type: 'button', 'aria-label': 'Voir les occurrences' },
  });
  caret.addEventListener('click', (event) => {
    event.stopPropagation();
    if (open) openEntities.delete(key);
    else openEntities.add(key);
    renderGroups();
  });
  const text = el(
    'div',
    { className: 'item-text' },
    el('span', { text: name }),
    el('span', { className: 'badge', text: `×${occurrences.length}` }),
  );
  if (state.mode === 'pseudonymiser' && occurrences.some((d) => isOn(d))) {
    text.append(el('span', { className: 'pseudo', text: ` → ${state.pseudo.get(first.key) ?? ''}` }));
  }
  if (doubt) text.append(doubtTag(first));
  else if (occurrences.some((d) => d.ocr)) text.append(ocrTag());
  const on = occurrences.some((d) => isOn(d));
  const row = el(
    'div',
    {
      className: `item entity${on ? '' : ' off'}`,
      title:
        `${occurrences.length} occurrences : ${[...new Set(texts)].join(' · ')}\n` +
        "Cliquer pour passer de l'une à l'autre dans le document.",
    },
    caret,
    tickBox(occurrences),
    text,
    el('span', { className: 'place', text: isPdf() ? pagesText(occurrences) : '' }),
  );
  if (doubt || fromUser(first)) row.append(categoryButton(occurrences));
  row.addEventListener('click', () => {
    const i = entityCursor.get(key) ?? 0;
    focusDetection(occurrences[i % occurrences.length]);
    entityCursor.set(key, i + 1);
  });
  const rows = [row];
  if (open) rows.push(...occurrences.map((d) => itemRow(d, true, doubt)));
  return rows;
}

function groupElement(key, detections) {
  const entities = gather(detections, entityKey);
  const ticked = [...entities.values()].filter((list) => list.some((d) => isOn(d))).length;
  const head = el(
    'div',
    { className: 'group-head' },
    el('span', { className: 'caret', text: '▾' }),
    tickBox(detections),
    el('i', { className: 'dot' }),
    el('span', {
      className: 'group-name',
      text: key === 'doute' ? 'À vérifier' : detections[0].category_label,
    }),
    el('span', {
      className: 'group-count',
      text: `${ticked}/${entities.size}`,
      title: `${entities.size} élément(s) différent(s), ${detections.length} occurrence(s) dans le document`,
    }),
  );
  const doubt = key === 'doute';
  const body = el('div', { className: 'group-body' });
  for (const [entity, occurrences] of entities) {
    if (occurrences.length === 1) body.append(itemRow(occurrences[0], false, doubt));
    else body.append(...entityRow(entity, occurrences, doubt));
  }
  const group = el('div', {
    className: state.closed.has(key) ? 'group closed' : 'group',
    attrs: { 'data-group': key },
  });
  paint(group, key);
  group.append(head, body);
  head.addEventListener('click', () => {
    if (state.closed.has(key)) state.closed.delete(key);
    else state.closed.add(key);
    group.classList.toggle('closed', state.closed.has(key));
  });
  return group;
}

function renderGroups() {
  const detections = state.analysis.detections;
  if (detections.length === 0) {
    $('groups').replaceChildren(
      el('p', {
        className: 'hint',
        text: 'Aucune donnée détectée automatiquement. Ajoutez des termes ci-dessus.',
      }),
    );
    return;
  }
  const groups = gather(detections, groupKey);
  $('groups').replaceChildren(
    ...CATEGORY_ORDER.filter((key) => groups.has(key)).map((key) =>
      groupElement(key, groups.get(key)),
    ),
  );
}

/** Brings a detection's mark or highlight into view and flashes it. */
function focusDetection(d) {
  if (isSheetView()) {
    const sheet =
      d.cell != null
        ? Number(d.cell.slice(0, d.cell.indexOf('!')))
        : d.block != null
          ? cellOfBlock(d.block, d)?.sheet
          : undefined;
    if (sheet !== undefined && sheet !== sheetIdx()) {
      setSheet(sheet);
      renderText();
    }
  }
  const target = $('pages').querySelector(`[data-id="${CSS.escape(d.id)}"]`);
  if (!target) return;
  const inGrid = target.closest('.grid') !== null;
  target.scrollIntoView({ behavior: 'smooth', block: 'center', inline: inGrid ? 'center' : 'nearest' });
  flash(target);
}

function bindReviewPanel() {
  $('allOn').addEventListener('click', () => {
    if (state.analysis) setTicks(state.analysis.detections, true);
  });
  $('allSure').addEventListener('click', () => {
    if (!state.analysis) return;
    for (const d of state.analysis.detections) {
      state.overrides.set(sig(d), d.category === 'date' ? isOn(d) : !isDoubt(d));
    }
    renderAll();
  });
  $('allOff').addEventListener('click', () => {
    if (state.analysis) setTicks(state.analysis.detections, false);
  });
  $('termForm').addEventListener('submit', (event) => {
    event.preventDefault();
    const text = $('termInput').value.trim();
    if (text === '' || !state.doc) return;
    putTerm(text, $('termCat').value);
    $('termInput').value = '';
    applyTerms();
  });
}

/* ── Document type and profession block ──────────────────────────────────────────────── */

let PROFILES = [];
let DOCTYPES = [];

const COMMON_ELEMENTS = Object.freeze([
  'Nom de personne',
  'Société',
  'Adresse',
  'Code postal et ville',
  'E-mail',
  'Téléphone',
  'IBAN',
  'N° de sécurité sociale',
  'Carte bancaire',
  'SIRET / SIREN',
  'Immatriculation',
  'Date',
  'Numéro / référence',
  'Nationalité',
  'Adresse IP / MAC',
]);
const DATE_PARTS = Object.freeze([
  ['j', 'Jour', 'jour', 'le jour'],
  ['m', 'Mois', 'mois', 'le mois'],
  ['a', 'Année', 'année', "l'année"],
]);

/** The type holding a sub-type, with that sub-type; null when none has it. */
function subtypeOf(id) {
  for (const type of DOCTYPES) {
    const sub = type.subtypes.find((s) => s.id === id);
    if (sub) return { type, sub };
  }
  return null;
}

function profileOf(id) {
  return PROFILES.find((profile) => profile.id === id) ?? null;
}

/** Date parts in short form, for the summary line. */
function partsShort(parts) {
  if (parts === 'jma') return 'entières';
  if (parts === '') return 'non masquées';
  return DATE_PARTS.filter(([letter]) => parts.includes(letter))
    .map(([, , short]) => short)
    .join('+');
}

function partsLong(parts) {
  if (parts === 'jma') return 'la date entière';
  if (parts === '') return 'rien';
  return DATE_PARTS.filter(([letter]) => parts.includes(letter))
    .map(([, , , long]) => long)
    .join(' et ');
}

/** Switches a letter in or out of date parts, kept in the order j, m, a. */
function switchPart(parts, letter) {
  const chosen = parts.includes(letter) ? parts.replace(letter, '') : parts + letter;
  return DATE_PARTS.map(([l]) => l)
    .filter((l) => chosen.includes(l))
    .join('');
}

function fillSelect(select, options, value) {
  select.replaceChildren(
    ...options.map(([optionValue, label]) => el('option', { text: label, attrs: { value: optionValue } })),
  );
  select.value = value;
}

/** The sub-type shown and the profile that applies, from the settings and the classification. */
function effectiveChoices() {
  const c = state.doc ? state.analysis.classification : {};
  const auto = state.docType === 'auto';
  const chosen = auto ? (c.sous_type ? subtypeOf(c.sous_type) : null) : subtypeOf(state.docType);
  const pAuto = state.profile === 'auto';
  const profile = pAuto ? profileOf(c.profil) : profileOf(state.profile);
  return { auto, chosen, pAuto, profile };
}

function renderDocBlock() {
  if (DOCTYPES.length === 0) return;
  const shown = Boolean(state.doc);
  const { auto, chosen, pAuto, profile } = effectiveChoices();

  const autoType = 'Automatique' + (auto && shown ? ` — ${chosen ? chosen.type.label : 'non reconnu'}` : '');
  fillSelect(
    $('docType'),
    [['auto', autoType], ['', 'Non précisé'], ...DOCTYPES.map((type) => [type.id, type.label])],
    auto ? 'auto' : (chosen?.type.id ?? ''),
  );
  $('docSubLabel').hidden = !chosen;
  if (chosen) {
    fillSelect(
      $('docSub'),
      chosen.type.subtypes.map((sub) => [sub.id, sub.label]),
      chosen.sub.id,
    );
    $('docSub').disabled = auto;
    $('docSub').title = auto ? 'Reconnu automatiquement : choisissez un type pour le changer' : '';
  }
  $('docSummary').textContent = chosen
    ? chosen.sub.summary + (chosen.sub.dates_all ? ' Les dates sont cochées d\'office.' : '')
    : auto && shown
      ? 'Type non reconnu : choisissez-le pour adapter le masquage.'
      : 'Le type règle ce qui est masqué (dates, références) ; il est reconnu à l\'ouverture.';
  $('docAuto').textContent = auto && chosen ? 'reconnu automatiquement' : '';

  const open = prefGet('zp.bloc_document') === 'ouvert';
  $('docBody').hidden = !open;
  $('docLine').hidden = open;
  $('docToggle').setAttribute('aria-expanded', String(open));
  $('docToggle').querySelector('.caret').textContent = open ? '▾' : '▸';

  const autoProfile = 'Automatique' + (pAuto && shown ? ` — ${profile ? profile.label : 'aucun reconnu'}` : '');
  fillSelect(
    $('profile'),
    [
      ['auto', autoProfile],
      ['', 'Aucun (éléments communs)'],
      ...PROFILES.map((p) => [p.id, p.label]),
    ],
    state.profile,
  );
  $('profileHint').textContent = profile
    ? (pAuto ? "Reconnu d'après le document. " : '') + profile.summary
    : pAuto
      ? 'Le métier est reconnu d\'après les numéros propres trouvés dans le document (toque, RG, CRPCEN, RPPS…).'
      : 'Choisissez votre métier pour repérer aussi ses numéros et références propres.';

  $('fieldsTitle').hidden = !profile;
  $('fieldChips').hidden = !profile;
  $('fieldChips').replaceChildren(...(profile ? profile.fields.map(fieldChip) : []));
  $('commonChips').replaceChildren(
    ...COMMON_ELEMENTS.map((name) => el('span', { className: 'pf common', text: name })),
  );
  $('dateParts').replaceChildren(dateRow('N', 'Naissance'), dateRow('A', 'Autres dates'));

  const { N, A } = state.dateParts;
  $('docLine').textContent =
    `${chosen ? chosen.sub.label : 'Type non précisé'} · ${profile ? profile.label : 'éléments communs'}` +
    ` · dates de naissance ${partsShort(N)}, autres ${partsShort(A)}`;
  $('datePartsHint').textContent =
    `Naissance : ${partsLong(N)} ; autres dates : ${partsLong(A)}. ` +
    'Date entière : un seul pseudonyme [DATE_1], restaurable ; sinon chaque partie a le sien ([ANNEE_1]…).';
}

function fieldChip(field) {
  const on = !state.fieldsOff.has(field.code);
  const chip = el(
    'button',
    {
      className: on ? 'pf on' : 'pf off',
      title:
        (on ? 'Recherché : cliquer pour ne plus le rechercher' : 'Non recherché : cliquer pour le rechercher') +
        (field.mots ? `\nValeur repérée après : ${field.mots}` : ''),
      attrs: { type: 'button', 'data-code': field.code },
    },
    field.label,
  );
  if (field.mots) chip.append(el('small', { text: ` · ${field.mots}` }));
  return chip;
}

function dateRow(row, name) {
  return el(
    'div',
    { className: 'dp-row' },
    el('span', { text: name }),
    ...DATE_PARTS.map(([letter, label]) =>
      el('button', {
        className: state.dateParts[row].includes(letter) ? 'dp on' : 'dp',
        text: label,
        attrs: {
          type: 'button',
          'data-row': row,
          'data-part': letter,
          'aria-pressed': String(state.dateParts[row].includes(letter)),
        },
      }),
    ),
  );
}

/** Keeps the settings, then searches the shown document again with them. */
async function changeSettings(message) {
  prefSet('zp.profil', state.profile);
  prefSet('zp.doctype', state.docType);
  prefSet('zp.champs_off', [...state.fieldsOff].join(','));
  prefSet('zp.dates', JSON.stringify(state.dateParts));
  if (!state.doc) {
    renderDocBlock();
    return;
  }
  await applyTerms();
  if (message) toast(message);
}

function bindDocBlock() {
  $('profile').addEventListener('change', () => {
    const value = $('profile').value;
    state.profile = value;
    const profile = profileOf(value);
    changeSettings(
      value === 'auto'
        ? 'Métier reconnu automatiquement.'
        : profile
          ? `Métier « ${profile.label} » : ses éléments sont recherchés.`
          : 'Éléments communs seulement.',
    );
  });
  $('docType').addEventListener('change', () => {
    const value = $('docType').value;
    const type = DOCTYPES.find((t) => t.id === value);
    state.docType = type ? (type.subtypes[0]?.id ?? '') : value;
    changeSettings(type ? `Type « ${type.label} » : choisissez le sous-type.` : undefined);
  });
  $('docSub').addEventListener('change', () => {
    state.docType = $('docSub').value;
    const found = subtypeOf(state.docType);
    changeSettings(found ? `Document : ${found.sub.label}.` : undefined);
  });
  $('fieldChips').addEventListener('click', (event) => {
    const chip = event.target.closest('.pf');
    if (!chip) return;
    const code = chip.dataset.code;
    const off = !state.fieldsOff.has(code);
    if (off) state.fieldsOff.add(code);
    else state.fieldsOff.delete(code);
    changeSettings(`« ${chip.textContent} » ${off ? "n'est plus recherché" : 'est recherché'}.`);
  });
  $('dateParts').addEventListener('click', (event) => {
    const button = event.target.closest('.dp');
    if (!button) return;
    const row = button.dataset.row;
    state.dateParts = { ...state.dateParts, [row]: switchPart(state.dateParts[row], button.dataset.part) };
    changeSettings();
  });
  $('docToggle').addEventListener('click', () => {
    prefSet('zp.bloc_document', $('docBody').hidden ? 'ouvert' : 'ferme');
    renderDocBlock();
  });
}

/** Loads the professions and document types, then checks the stored choices against them. */
async function loadReferenceLists() {
  try {
    [PROFILES, DOCTYPES] = await Promise.all([invoke('profils'), invoke('types_documents')]);
  } catch (message) {
    console.error(message);
    PROFILES = [];
    DOCTYPES = [];
  }
  const known = (value, found) => value === 'auto' || value === '' || found;
  if (!known(state.profile, profileOf(state.profile))) state.profile = 'auto';
  if (!known(state.docType, subtypeOf(state.docType))) state.docType = 'auto';
  bindDocBlock();
  renderDocBlock();
}

/* ── Manual marking: selections, the category chooser, the cell menu ─────────────────── */

let openChooser = null;

/** Removes a chooser or cell menu when it is open, with its listeners. */
function closeFloatingMenu(menu) {
  if (!menu?.isConnected) return;
  menu.remove();
  menu.stopListening?.();
}

/**
 * A small menu at a point, kept inside the window; it hears keys and presses before the page,
 * from the end of the event that opened it. `onKey(event)` and `onOutside()` handle them.
 */
function floatingMenu(className, nodes, point, offset, { onKey, onOutside }) {
  const menu = el('div', { className: `float-menu ${className}`, attrs: { role: 'menu' } }, ...nodes);
  document.body.append(menu);
  const box = menu.getBoundingClientRect();
  const x = Math.max(8, Math.min(point.x + offset, window.innerWidth - box.width - 8));
  const y = Math.max(8, Math.min(point.y + offset, window.innerHeight - box.height - 8));
  menu.style.left = `${x}px`;
  menu.style.top = `${y}px`;
  const key = (event) => {
    if (!menu.isConnected) return;
    onKey(event);
  };
  const press = (event) => {
    if (!menu.isConnected || menu.contains(event.target)) return;
    onOutside();
  };
  const timer = setTimeout(() => {
    window.addEventListener('keydown', key, true);
    window.addEventListener('mousedown', press, true);
  });
  menu.stopListening = () => {
    clearTimeout(timer);
    window.removeEventListener('keydown', key, true);
    window.removeEventListener('mousedown', press, true);
  };
  return menu;
}

/** Keys of a menu: a digit from 1 to `count` picks that entry, Escape dismisses it. */
function menuKeys(count, pick, dismiss) {
  return (event) => {
    const digit = Number(event.key);
    if (event.key === 'Escape') dismiss();
    else if (Number.isInteger(digit) && digit >= 1 && digit <= count) pick(digit - 1);
    else return;
    event.preventDefault();
    event.stopPropagation();
  };
}

function menuButton(square, label, extra) {
  const button = el('button', { className: 'menu-item', attrs: { type: 'button', role: 'menuitem' } });
  if (square) {
    const sq = el('i', { className: 'sq' });
    paint(sq, square);
    button.append(sq);
  }
  button.append(el('span', { text: label }));
  if (extra) button.append(extra);
  return button;
}

/** Shortens a label to 40 characters, the 40th being "…". */
function menuLabel(detections) {
  const chars = [...clean(detections.map((d) => d.text).join(' … '))];
  return chars.length > 40 ? chars.slice(0, 39).join('') + '…' : chars.join('');
}

/**
 * The chooser of a category for detections at a point. With a current category, dismissing
 * it changes nothing; after a new selection it files them under Ajout.
 */
function chooseCategory(detections, point, current) {
  closeFloatingMenu(openChooser);
  let filed = false;
  const file = (cat) => {
    if (filed) return;
    filed = true;
    closeFloatingMenu(menu);
    if (cat) promoteTo(detections, cat);
  };
  const dismiss = () => file(current ? null : 'terme');
  const buttons = TERM_CATS.map(([key, name]) => {
    const button = menuButton(
      key,
      name,
      key === current ? el('small', { className: 'current', text: '(actuelle)' }) : null,
    );
    if (key === current) button.classList.add('is-current');
    button.addEventListener('click', () => file(key));
    return button;
  });
  const menu = floatingMenu(
    'chooser',
    [
      el('div', { className: 'menu-title', text: `Ranger « ${menuLabel(detections)} » dans :` }),
      ...buttons,
      el('div', { className: 'menu-hint', text: 'Toutes ses occurrences dans le document suivent.' }),
    ],
    point,
    8,
    {
      onKey: menuKeys(TERM_CATS.length, (i) => file(TERM_CATS[i][0]), dismiss),
      onOutside: dismiss,
    },
  );
  openChooser = menu;
  buttons[0].focus();
}

const sameText = (a, b) => clean(a).toLowerCase() === clean(b).toLowerCase();

/** Makes terms of the detections' texts in a category, and searches again. */
async function promoteTo(detections, cat = 'terme') {
  const texts = [];
  for (const d of detections) {
    const text = clean(d.text).trim();
    if (charCount(text) >= 2 && !texts.some((t) => t === text)) texts.push(text);
  }
  if (texts.length === 0) return;
  for (const text of texts) putTerm(text, cat);
  await applyTerms();
  const found = () =>
    state.analysis.detections.filter((d) => fromUser(d) && texts.some((t) => sameText(d.text, t)));
  for (const d of found()) state.overrides.delete(sig(d));
  for (const d of detections) {
    if (d.category !== 'manuel' || !d.id) continue;
    const covered = found().some(
      (t) =>
        t.page === d.page &&
        t.block === d.block &&
        t.char_start <= d.char_start &&
        t.char_end >= d.char_end,
    );
    if (!covered) continue;
    try {
      setAnalysis(await invoke('retirer_selection', { id: d.id }));
    } catch (message) {
      console.error(message);
    }
  }
  renderAll();
  toast(`${catName(cat)} : « ${texts.join(' … ')} » — ${found().length} occurrence(s) dans le document.`);
}

/** Searches every occurrence of a manual selection's text as a term. */
function addAsTerm(d) {
  const text = clean(d.text).trim();
  if (!state.terms.some((term) => termText(term).toLowerCase() === text.toLowerCase())) {
    putTerm(text, 'terme');
  }
  applyTerms();
  toast(`Toutes les occurrences de « ${text} » sont recherchées.`);
}

async function removeManual(d) {
  try {
    setAnalysis(await invoke('retirer_selection', { id: d.id }));
  } catch (message) {
    errorModal('Suppression impossible', message);
  }
}

/** A click on a term chip: its category chooser for the term's text. */
function chipClicked(term, event) {
  chooseCategory(
    [{ text: termText(term) }],
    { x: event.clientX, y: event.clientY },
    termCat(term),
  );
}

/* Text selections in the text and sheet views */

/** The element that shows a block's text around a node: a paragraph, a box or a cell's text. */
function blockElementOf(node) {
  const element = node?.nodeType === Node.ELEMENT_NODE ? node : node?.parentElement;
  return element?.closest('.textdoc [data-b]') ?? null;
}

/**
 * The block's characters, in code points, from the element's start to a point of a range.
 * A highlight before the point counts the characters it stands for, not the label it may show.
 */
function codePointsBefore(element, container, offset) {
  const range = document.createRange();
  range.setStart(element, 0);
  range.setEnd(container, offset);
  let count = charCount(range.toString());
  for (const mark of element.querySelectorAll('.hl[data-id]')) {
    if (!range.intersectsNode(mark) || mark.contains(container)) continue;
    const d = detectionById(mark.dataset.id);
    if (d) count += d.char_end - d.char_start - charCount(mark.textContent);
  }
  return count;
}

/** Sends the passage selected in one block to the host and opens the category chooser. */
async function textSelection(event) {
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0 || isBlank(selection.toString())) return;
  const range = selection.getRangeAt(0);
  const start = blockElementOf(range.startContainer);
  if (!start) return;
  if (blockElementOf(range.endContainer) !== start) {
    toast("Sélectionnez un passage à l'intérieur d'un seul paragraphe ou d'une seule cellule.");
    return;
  }
  if (state.view === 'apercu' && state.mode === 'pseudonymiser') {
    const treated = [...start.querySelectorAll('.hl.on')].some((mark) => range.intersectsNode(mark));
    if (treated) {
      toast('Ce passage est déjà traité.');
      selection.removeAllRanges();
      return;
    }
  }
  const offset = Number(start.dataset.off ?? 0);
  const debut = offset + codePointsBefore(start, range.startContainer, range.startOffset);
  const fin = offset + codePointsBefore(start, range.endContainer, range.endOffset);
  selection.removeAllRanges();
  try {
    const [analysis, ids] = await invoke('selection_texte', {
      bloc: Number(start.dataset.b),
      debut,
      fin,
    });
    setAnalysis(analysis);
    if (ids.length > 0) chooseCategory(detectionsOf(analysis, ids), pointOf(event));
  } catch (message) {
    errorModal('Sélection impossible', message);
  }
}

function detectionsOf(analysis, ids) {
  return analysis.detections.filter((d) => ids.includes(d.id));
}

function pointOf(event) {
  return event?.clientX === undefined ? { x: 200, y: 200 } : { x: event.clientX, y: event.clientY };
}

/* Words of a page, drags and frames */

const WORDS = new Map();

/** The words of a page of the shown document, read once; an empty list when they cannot be. */
function loadWords(page) {
  const key = `${state.active}:${page}`;
  if (!WORDS.has(key)) {
    const entry = { list: null };
    entry.reading = invoke('mots_page', { page }).then(
      (words) => (Array.isArray(words) ? words : []),
      () => [],
    );
    entry.reading.then((list) => {
      entry.list = list;
    });
    WORDS.set(key, entry);
  }
  return WORDS.get(key).reading;
}

function knownWords(page) {
  return WORDS.get(`${state.active}:${page}`)?.list ?? null;
}

/** The first word whose box, 1.5 points larger on every side, holds the point; -1 for none. */
function wordAt(words, x, y) {
  return words.findIndex(
    ([wx, wy, w, h]) => x >= wx - 1.5 && x <= wx + w + 1.5 && y >= wy - 1.5 && y <= wy + h + 1.5,
  );
}

/** The word nearest a point, a line apart weighing eight times a word apart. */
function nearestWord(words, x, y) {
  let best = -1;
  let bestGap = Infinity;
  for (const [i, [wx, wy, w, h]] of words.entries()) {
    const dx = x < wx ? wx - x : x > wx + w ? x - wx - w : 0;
    const dy = y < wy ? wy - y : y > wy + h ? y - wy - h : 0;
    const gap = dx + 8 * dy;
    if (gap < bestGap) {
      best = i;
      bestGap = gap;
    }
  }
  return best;
}

/** The words a to b joined into one box per line, as a reader highlights a selection. */
function lineBoxes(words, a, b) {
  const boxes = [];
  for (const [x, y, w, h] of words.slice(a, b + 1)) {
    const last = boxes.at(-1);
    const sameLine =
      last &&
      Math.abs(last.y + last.h / 2 - (y + h / 2)) < Math.max(last.h, h) / 2 &&
      x >= last.x - 1;
    if (!sameLine) {
      boxes.push({ x, y, w, h });
      continue;
    }
    const right = Math.max(last.x + last.w, x + w);
    last.y = Math.min(last.y, y);
    last.h = Math.max(last.h, h);
    last.w = right - last.x;
  }
  return boxes;
}

/** The value held between low and high (high wins when they cross). */
const clamp = (value, low, high) => Math.min(Math.max(value, low), high);

function placeBox(element, box, page) {
  element.style.left = `${(box.x / page.width) * 100}%`;
  element.style.top = `${(box.y / page.height) * 100}%`;
  element.style.width = `${(box.w / page.width) * 100}%`;
  element.style.height = `${(box.h / page.height) * 100}%`;
}

/** Follows a press on a page to its release: words dragged over, or a frame drawn. */
async function startFrame(event, element) {
  if (event.button !== 0 || event.target.closest('.zone')) return;
  event.preventDefault();
  const page = state.analysis.pages.find((p) => p.index === Number(element.dataset.page));
  if (!page) return;
  const box = element.getBoundingClientRect();
  const factor = page.width / box.width;
  const within = (e) => [
    clamp(e.clientX - box.left, 0, box.width),
    clamp(e.clientY - box.top, 0, box.height),
  ];
  const press = [event.clientX - box.left, event.clientY - box.top];
  let point = press;
  let draw = null;
  let releasePoint = null;
  let released = null;
  const done = new Promise((resolve) => {
    released = resolve;
  });
  const move = (e) => {
    point = within(e);
    draw?.();
  };
  const up = (e) => {
    releasePoint = { x: e.clientX, y: e.clientY };
    point = within(e);
    released();
  };
  window.addEventListener('mousemove', move);
  window.addEventListener('mouseup', up);

  const words = await loadWords(page.index);
  const startWord = wordAt(words, press[0] * factor, press[1] * factor);
  const textMode = startWord >= 0;
  const layer = el('div', { className: 'sel-layer' });
  element.append(layer);
  let endWord = startWord;
  draw = () => {
    const [x, y] = point.map((v) => v * factor);
    const rect = drawnRect(press, point, factor);
    if (!textMode) {
      const frame = el('div', { className: 'sel-frame' });
      placeBox(frame, rect, page);
      layer.replaceChildren(frame);
      return;
    }
    const under = wordAt(words, x, y);
    endWord = under >= 0 ? under : nearestWord(words, x, y);
    const [a, b] = [Math.min(startWord, endWord), Math.max(startWord, endWord)];
    layer.replaceChildren(
      ...lineBoxes(words, a, b).map((line) => {
        const mark = el('div', { className: 'sel-word' });
        placeBox(mark, line, page);
        return mark;
      }),
    );
  };
  draw();
  await done;
  window.removeEventListener('mousemove', move);
  window.removeEventListener('mouseup', up);
  draw();
  layer.remove();
  draw = null;

  if (Math.hypot(point[0] - press[0], point[1] - press[1]) < 4) {
    if (textMode) element.style.cursor = 'text';
    return;
  }
  const rect = drawnRect(press, point, factor);
  const [wx, wy, ww, wh] = textMode ? words[endWord] : [];
  const arrivee = textMode ? [wx + ww / 2, wy + wh / 2] : point.map((v) => v * factor);
  try {
    const [analysis, ids] = await invoke('selection_manuelle', {
      page: page.index,
      ...rect,
      depart: press.map((v) => v * factor),
      arrivee,
    });
    setAnalysis(analysis);
    const added = detectionsOf(analysis, ids);
    if (added.length === 0) toast('Rien sous la sélection : glissez sur le texte, ou tracez un cadre autour.');
    else if (added[0].category === 'zone') toast('Zone sans texte ajoutée : elle sera noircie, image comprise.');
    else chooseCategory(added, releasePoint);
  } catch (message) {
    errorModal('Sélection impossible', message);
  }
}

/** The rectangle from the press to a point, in points. */
function drawnRect(press, point, factor) {
  return {
    x: Math.min(press[0], point[0]) * factor,
    y: Math.min(press[1], point[1]) * factor,
    w: Math.abs(point[0] - press[0]) * factor,
    h: Math.abs(point[1] - press[1]) * factor,
  };
}

/** Over a page with no button held: a text cursor over a word, a cross elsewhere. */
function pagePointer(event, element) {
  if (event.buttons !== 0) return;
  const index = Number(element.dataset.page);
  const words = knownWords(index);
  if (!words) {
    loadWords(index);
    return;
  }
  const page = state.analysis.pages.find((p) => p.index === index);
  const box = element.getBoundingClientRect();
  const factor = page.width / box.width;
  const over = wordAt(words, (event.clientX - box.left) * factor, (event.clientY - box.top) * factor);
  element.style.cursor = over >= 0 ? 'text' : 'crosshair';
}

/* Whole cells in the sheet view */

const CELL_CATS = Object.freeze([
  ['personne', 'Personne'],
  ['societe', 'Société'],
  ['adresse', 'Adresse'],
  ['lieu', 'Lieu'],
  ['telephone', 'Téléphone'],
  ['email', 'E-mail'],
  ['date', 'Date'],
  ['identifiant', 'Numéro / référence'],
  ['manuel', 'Autre donnée'],
]);
const GENERAL_RULES = Object.freeze([
  ['annee', 'Année seule', '02/06/1985 → 1985'],
  ['mois', 'Mois et année', '02/06/1985 → 06/1985'],
  ['departement', 'Département', '75011 → 75XXX'],
  ['tranche', 'Tranche de 10', '34 → 30-39'],
  ['initiales', 'Initiales', 'Sophie Martin → S. M.'],
]);

let openCellMenu = null;

function rangeOf(sheet, a, b) {
  return {
    sheet,
    r1: Math.min(a.row, b.row),
    r2: Math.max(a.row, b.row),
    c1: Math.min(a.col, b.col),
    c2: Math.max(a.col, b.col),
  };
}

function rangeName(range) {
  const first = colName(range.c1) + range.r1;
  const single = range.r1 === range.r2 && range.c1 === range.c2;
  return single ? first : `${first}:${colName(range.c2)}${range.r2}`;
}

function cellAt(target) {
  const td = target?.closest?.('.grid td[data-row]');
  return td ? { row: Number(td.dataset.row), col: Number(td.dataset.col) } : null;
}

function repaintCells(table, tab, sheet) {
  for (const td of table.querySelectorAll('td[data-row]')) {
    td.classList.toggle('sel', inRange(tab.cellSel, sheet, Number(td.dataset.row), Number(td.dataset.col)));
  }
}

/** Presses, drags, right clicks and header clicks in the grid of a sheet choose a range. */
function bindCellSelection(table, grid) {
  const tab = shownTab();
  const sheet = grid.index;
  const choose = (range, point) => {
    tab.cellSel = range;
    repaintCells(table, tab, sheet);
    cellMenu(point, grid);
  };
  table.addEventListener('mousedown', (event) => {
    const cell = cellAt(event.target);
    if (event.button !== 0 || !cell || event.target.closest('.hl')) return;
    closeFloatingMenu(openCellMenu);
    if (event.shiftKey && tab.cellSel?.sheet === sheet) {
      event.preventDefault();
      const first = { row: tab.cellSel.r1, col: tab.cellSel.c1 };
      choose(rangeOf(sheet, first, cell), pointOf(event));
      return;
    }
    let dragged = false;
    const move = (e) => {
      const over = cellAt(document.elementFromPoint(e.clientX, e.clientY));
      if (!over || (!dragged && over.row === cell.row && over.col === cell.col)) return;
      dragged = true;
      window.getSelection()?.removeAllRanges();
      tab.cellSel = rangeOf(sheet, cell, over);
      repaintCells(table, tab, sheet);
    };
    const up = (e) => {
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up, true);
      const end = cellAt(document.elementFromPoint(e.clientX, e.clientY)) ?? cell;
      if (!dragged && !isBlank(window.getSelection()?.toString() ?? '')) return;
      choose(dragged ? rangeOf(sheet, cell, end) : rangeOf(sheet, cell, cell), pointOf(e));
    };
    window.addEventListener('mousemove', move);
    // Before the text selection's handler, which clears the window's selection.
    window.addEventListener('mouseup', up, true);
  });
  table.addEventListener('contextmenu', (event) => {
    const cell = cellAt(event.target);
    if (!cell) return;
    event.preventDefault();
    const inside = inRange(tab.cellSel, sheet, cell.row, cell.col);
    choose(inside ? tab.cellSel : rangeOf(sheet, cell, cell), pointOf(event));
  });
  table.addEventListener('click', (event) => {
    const head = event.target.closest('th.col, th.rownum');
    if (!head) return;
    const lastRow = grid.page === 0 ? grid.sheet.rows : grid.last;
    const range = head.classList.contains('col')
      ? rangeOf(
          sheet,
          { row: Math.min(grid.headerRow + 1, lastRow), col: Number(head.dataset.col) },
          { row: lastRow, col: Number(head.dataset.col) },
        )
      : rangeOf(sheet, { row: Number(head.dataset.row), col: 1 }, { row: Number(head.dataset.row), col: grid.cols });
    choose(range, pointOf(event));
  });
}

/** What a range holds: cells with content, cells chosen already, detections inside them. */
function rangeContent(range, grid) {
  const cells = grid.cells.filter(
    (cell) => inRange(range, grid.index, cell.row, cell.col) && !isBlank(cell.text),
  );
  const refs = cells.map((cell) => colName(cell.col) + cell.row);
  const names = new Set(refs.map((ref) => `${grid.index}!${ref}`));
  const chosen = state.analysis.detections.filter((d) => d.cell != null && names.has(d.cell));
  const detected = state.analysis.detections.filter(
    (d) => d.cell == null && cells.some((cell) => cell.block === d.block && d.block != null && inCellPart(d, cell)),
  );
  return { refs, chosen, detected };
}

/** The menu of a chosen range: mask the cells as a category, generalise them, or undo. */
function cellMenu(point, grid) {
  closeFloatingMenu(openCellMenu);
  const tab = shownTab();
  const range = tab.cellSel;
  if (!range) return;
  const { refs, chosen, detected } = rangeContent(range, grid);
  const n = refs.length;
  const close = () => closeFloatingMenu(menu);
  const nodes = [
    el(
      'div',
      { className: 'menu-title' },
      el('b', { text: rangeName(range) }),
      ' · ',
      n > 0 ? `${n} cellule${n > 1 ? 's' : ''} avec du contenu` : 'aucun contenu',
    ),
  ];
  const byCategory = (key, name) => {
    close();
    sendCells(range.sheet, refs, key, null, () => {
      const done = state.mode === 'masquer' ? 'masquée(s)' : 'pseudonymisée(s)';
      return `${n} cellule(s) ${done} : ${name}.`;
    });
  };
  if (n > 0) {
    nodes.push(el('div', { className: 'menu-label', text: `Masquer ${n === 1 ? 'cette cellule' : 'ces cellules'} en entier comme :` }));
    for (const [i, [key, name]] of CELL_CATS.entries()) {
      const button = menuButton(key, name, el('small', { className: 'key', text: String(i + 1) }));
      button.addEventListener('click', () => byCategory(key, name));
      nodes.push(button);
    }
    nodes.push(el('hr'), el('div', { className: 'menu-label', text: 'Ou généraliser (garder une information utile) :' }));
    for (const [rule, name, example] of GENERAL_RULES) {
      const button = menuButton(null, name, el('small', { className: 'example', text: example }));
      button.addEventListener('click', () => {
        close();
        sendCells(range.sheet, refs, 'manuel', rule, (ids) => {
          const m = n - ids.length;
          return (
            `${ids.length} cellule(s) généralisée(s) : ${name.toLowerCase()}.` +
            (m !== 0 ? ` ${m} laissée(s) telle(s) quelle(s) : format non reconnu.` : '') +
            ' La généralisation ne figure pas dans la table de correspondance.'
          );
        });
      });
      nodes.push(button);
    }
  }
  if (detected.length > 0) {
    const allOn = detected.every((d) => isOn(d));
    const button = menuButton(null, `${allOn ? 'Décocher' : 'Cocher'} les ${detected.length} donnée(s) détectée(s)`);
    button.addEventListener('click', () => {
      close();
      setTicks(detected, !allOn);
    });
    nodes.push(el('hr'), button);
  }
  if (chosen.length > 0) {
    const button = menuButton(null, `Retirer le choix de ${chosen.length} cellule(s)`);
    button.addEventListener('click', async () => {
      close();
      try {
        for (const d of chosen) setAnalysis(await invoke('retirer_selection', { id: d.id }));
      } catch (message) {
        errorModal('Impossible de retirer le choix', message);
      }
      renderAll();
    });
    nodes.push(button);
  }
  nodes.push(
    el('div', {
      className: 'menu-hint',
      text: 'Maj+clic ou glisser : plage · clic sur une lettre ou un numéro : colonne ou ligne entière. Seules ces cellules sont modifiées, même si leur texte est ailleurs.',
    }),
  );
  const menu = floatingMenu('cell-menu', nodes, point, 10, {
    onKey: menuKeys(n > 0 ? CELL_CATS.length : 0, (i) => byCategory(...CELL_CATS[i]), close),
    onOutside: close,
  });
  openCellMenu = menu;
}

async function sendCells(sheet, refs, categorie, regle, message) {
  try {
    const [analysis, ids] = await invoke('selection_cellules', {
      onglet: sheet,
      cellules: refs,
      categorie,
      regle,
    });
    setAnalysis(analysis);
    toast(message(ids));
  } catch (text) {
    errorModal('Choix des cellules impossible', text);
  }
}

function bindManualMarking() {
  $('pages').addEventListener('mouseup', (event) => {
    if (event.target.closest('.textdoc')) textSelection(event);
  });
  $('pages').addEventListener('mousedown', (event) => {
    const element = event.target.closest('.page');
    if (element) startFrame(event, element);
  });
  $('pages').addEventListener('mousemove', (event) => {
    const element = event.target.closest('.page');
    if (element) pagePointer(event, element);
  });
}

/* ── Export dialogs ──────────────────────────────────────────────────────────────────── */

const EXPORT_BLOQUE = 'Export annulé : la vérification a trouvé des données encore présentes.';
const ITEM_BLOQUE = 'Non écrit : la vérification a trouvé des données encore présentes.';
const NOTHING_TICKED =
  "Aucune information n'est cochée. Créer quand même un nouveau fichier, sans les informations cachées du fichier (auteur, commentaires…) ?";

/** The native save dialog: the chosen path, or null when cancelled. */
function saveDialog(options) {
  return zephane.dialog.save(options);
}

/** The native message dialog. */
function messageDialog(message, options) {
  return zephane.dialog.message(message, options);
}

/** Where a path's file name starts: after its last "/" or "\". */
function nameStart(path) {
  return Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1;
}

/** The file name of a path; the empty text for an absent one. */
function baseName(path) {
  return path == null ? '' : path.slice(nameStart(path));
}

function dirOf(path) {
  return path.slice(0, Math.max(nameStart(path) - 1, 0)) || '/';
}

/** The last two parts of a long path, after "…/". */
function shortPath(path) {
  const parts = (path ?? '').split(/[/\\]/).filter((part) => part !== '');
  if (parts.length > 2) return '…/' + parts.slice(-2).join('/');
  return path || '—';
}

/** The path without its extension; a "." in a folder's name is no extension. */
function withoutExt(path) {
  const dot = path.lastIndexOf('.');
  return dot > nameStart(path) ? path.slice(0, dot) : path;
}

function formatName(ext) {
  return FORMAT_NAME[ext] ?? ext.toUpperCase();
}

/** The native save dialog on a proposed path, offering one extension. */
function saveAs(defaultPath, name, ext) {
  return saveDialog({ defaultPath, filters: [{ name, extensions: [ext] }] });
}

/**
 * A host call under the busy indicator: {value} on success; a failure shows the error
 * dialog under `failureTitle` and gives null.
 */
async function busyInvoke(text, name, args, failureTitle) {
  busy(text);
  try {
    return { value: await invoke(name, args) };
  } catch (message) {
    busy();
    errorModal(failureTitle, message);
    return null;
  } finally {
    busy();
  }
}

/** The button of the shown dialog that reads `label`. */
function actionButton(label) {
  return [...$('modalActions').children].find((button) => button.textContent === label);
}

function badge(ok, text) {
  return el('span', { className: ok ? 'badge ok' : 'badge err', text });
}

/** A note holding one line per entry. */
function linesNote(lines) {
  return el('div', { className: 'note' }, ...lines.map((line) => el('div', { text: line })));
}

/** The problems of a refusal, one per line. */
function problemLines(text) {
  return text
    .trim()
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

/** A password field inside its label. */
function passwordField(label, placeholder) {
  const input = el('input', { attrs: { type: 'password', autocomplete: 'off' } });
  if (placeholder) input.placeholder = placeholder;
  return { input, label: el('label', { className: 'field' }, label, input) };
}

/** The table options: {separees, format, mot_de_passe}, or null when cancelled. */
function askLotTables(n, single) {
  return new Promise((resolve) => {
    const radio = (name, value, checked) => {
      const input = el('input', { attrs: { type: 'radio', name, value } });
      input.checked = checked;
      return input;
    };
    const choiceLine = (input, ...text) => el('label', { className: 'choice' }, input, ...text);
    const separate = radio('tblKind', 'separees', true);
    const common = radio('tblKind', 'commune', false);
    const zptable = radio('tblFormat', 'zptable', true);
    const csv = radio('tblFormat', 'csv', false);
    const password = passwordField(single ? 'Mot de passe de la table' : 'Mot de passe');
    const confirmation = passwordField(single ? 'Confirmer' : 'Retapez le mot de passe');
    const failure = el('p', { className: 'err', attrs: { hidden: '' } });
    const fields = el('div', { className: 'pw-fields' }, password.label, confirmation.label);
    const formats = el(
      'div',
      { className: 'choices' },
      choiceLine(
        zptable,
        single
          ? 'Protégée par un mot de passe (recommandé)'
          : 'Protégées par un mot de passe, le même pour toutes (recommandé)',
      ),
      choiceLine(
        csv,
        single
          ? "Sans mot de passe (fichier .csv) : toute personne qui l'ouvre peut lire les vraies informations"
          : 'Sans mot de passe (fichiers .csv) : toute personne qui les ouvre peut lire les vraies informations',
      ),
    );
    const kinds = el(
      'div',
      { className: 'choices', attrs: { hidden: '' } },
      choiceLine(separate, 'Une table par document'),
      choiceLine(
        common,
        'Une table commune',
        el('span', {
          className: 'hint',
          text: 'Une même personne garde le même pseudonyme dans tous les documents ; une seule table pour tout le lot.',
        }),
      ),
    );
    const update = () => {
      formats.hidden = common.checked;
      fields.hidden = common.checked || !zptable.checked;
      failure.hidden = true;
    };
    for (const input of [separate, common, zptable, csv]) input.addEventListener('change', update);
    for (const { input } of [password, confirmation]) {
      input.addEventListener('input', () => {
        failure.hidden = true;
      });
    }
    const refuse = (text) => {
      failure.textContent = text;
      failure.hidden = false;
    };
    const accept = () => {
      const format = zptable.checked ? 'zptable' : 'csv';
      if (common.checked) {
        resolve({ separees: false, format, mot_de_passe: null });
        closeModal();
        return;
      }
      if (format === 'zptable') {
        if (charCount(password.input.value) < 8) {
          refuse('Le mot de passe doit contenir au moins 8 caractères.');
          return;
        }
        if (password.input.value !== confirmation.input.value) {
          refuse('Les deux mots de passe ne correspondent pas. Retapez-les.');
          return;
        }
      }
      resolve({
        separees: true,
        format,
        mot_de_passe: format === 'zptable' ? password.input.value : null,
      });
      closeModal();
    };
    const first = single
      ? 'Les informations vont être remplacées par des étiquettes.'
      : `Dans ${n} document${n > 1 ? 's' : ''}, les informations vont être remplacées par des étiquettes.`;
    const note = single
      ? el(
          'p',
          { className: 'note' },
          'La ',
          el('b', { text: 'table de correspondance' }),
          ' sera enregistrée automatiquement à côté du nouveau fichier. Elle permet de retrouver les vraies informations : rangez-la à part si vous transmettez le fichier.',
        )
      : el(
          'p',
          { className: 'note' },
          'Chaque document a ',
          el('b', { text: 'sa propre table de correspondance' }),
          ', enregistrée à côté de lui : vous pouvez transmettre un document sans dévoiler les autres. Les étiquettes recommencent à [PERSONNE_1] dans chaque document.',
        );
    modal(
      [
        el('h2', { text: single ? 'Table de correspondance' : 'Tables de correspondance' }),
        el('p', { text: first }),
        note,
        kinds,
        formats,
        fields,
        failure,
      ],
      [
        { label: 'Annuler', run: () => resolve(null) },
        {
          label: single ? 'Choisir le fichier…' : 'Choisir où enregistrer…',
          primary: true,
          stay: true,
          run: accept,
        },
      ],
    ).then(() => resolve(null));
  });
}

/** The forcing question: true to export anyway, false to go back to the document. */
function confirmForce(problems, docs = 1) {
  return new Promise((resolve) => {
    const several = docs > 1;
    modal(
      [
        el('h2', { text: 'Des données sont encore présentes' }),
        el(
          'p',
          {},
          'La vérification a retrouvé ' +
            (several ? `dans ${docs} document(s) ` : '') +
            'des informations que vous avez demandé de ' +
            (state.mode === 'masquer' ? 'masquer' : 'remplacer') +
            ' :',
        ),
        linesNote(problems),
        el(
          'p',
          {},
          'Par sécurité, ' +
            (several ? "ces fichiers n'ont pas été créés" : "le fichier n'a pas été créé") +
            '. Vous pouvez revenir au document pour compléter la sélection, ou exporter quand même : ',
          el('b', { text: 'ces informations resteront lisibles' }),
          ' dans le nouveau fichier.',
        ),
      ],
      [
        { label: 'Revenir au document', primary: true, run: () => resolve(false) },
        { label: 'Exporter quand même', danger: true, run: () => resolve(true) },
      ],
    ).then(() => resolve(false));
  });
}

/** Saves the table of the export beside its output: {path, encrypted} or {error}. */
async function saveExportTable(output, options) {
  const encrypted = options.format === 'zptable';
  const path = `${withoutExt(output)}-table.${encrypted ? 'zptable' : 'csv'}`;
  try {
    await invoke('enregistrer_table', {
      destination: path,
      motDePasse: encrypted ? options.mot_de_passe : null,
    });
    return { path, encrypted };
  } catch (message) {
    return { error: String(message) };
  }
}

/** The single export of the shown document. */
async function doExport() {
  if (!state.doc) return;
  const mode = state.mode;
  const kind = isImage() ? 'image' : isPdf() ? 'pdf' : 'office';
  const ids = tickedIds(findTab(state.active));
  const ask = { title: 'Zephane', kind: 'warning', okLabel: 'Exporter', cancelLabel: 'Annuler' };
  if (ids.length === 0 && !(await askDialog(NOTHING_TICKED, ask))) return;
  let options = null;
  if (mode === 'pseudonymiser' && ids.length > 0) {
    options = await askLotTables(1, true);
    if (!options) return;
  }
  let proposed;
  try {
    proposed = await invoke('nom_par_defaut', { mode });
  } catch (message) {
    console.error(message);
    return;
  }
  const ext = state.doc.out_ext;
  const destination = await saveAs(proposed, formatName(ext), ext);
  if (destination == null) return;

  busy(mode === 'masquer' ? 'Masquage et vérification…' : 'Pseudonymisation et vérification…');
  try {
    let answer;
    try {
      answer = await invoke('exporter', { ids, mode, destination });
    } catch (message) {
      busy();
      if (!String(message).startsWith(EXPORT_BLOQUE)) {
        errorModal('Export non réalisé', message);
        return;
      }
      const problems = problemLines(String(message).slice(EXPORT_BLOQUE.length));
      if (!(await confirmForce(problems))) return;
      busy('Création du fichier…');
      try {
        answer = await invoke('exporter', { ids, mode, destination, forcer: true });
      } catch (again) {
        busy();
        errorModal('Export non réalisé', again);
        return;
      }
    }
    const saved =
      answer.table.length > 0 && options ? await saveExportTable(answer.path, options) : null;
    busy();
    showResult(answer, saved, { mode, kind });
  } finally {
    busy();
  }
}

const HIDDEN_INFO = Object.freeze({
  image:
    "L'image est entièrement nouvelle : ni le lieu de la photo, ni l'appareil, ni aucune autre information cachée n'est recopié.",
  pdf: "Les informations cachées du fichier de départ (auteur, titre, logiciel…) n'ont pas été recopiées.",
  office:
    'Les informations cachées du fichier ont été effacées : auteur, société, noms des personnes ayant commenté ou modifié, aperçu et liens.',
});

/** The correspondences of an export: label, category, the real values one per line. */
function correspondenceTable(table) {
  const head = el(
    'tr',
    {},
    ...['Étiquette', 'Type', 'Information réelle'].map((text) => el('th', { text })),
  );
  const rows = table.map((entry) =>
    el(
      'tr',
      {},
      el('td', {}, el('b', { text: entry.pseudonym })),
      el('td', { text: entry.category }),
      el('td', {}, ...entry.values.map((value) => el('div', { text: squeezeSpaces(value) }))),
    ),
  );
  return el(
    'div',
    { className: 'corr-wrap' },
    el('table', { className: 'corr' }, el('thead', {}, head), el('tbody', {}, ...rows)),
  );
}

/** The result of a single export; `saved` says how its table was saved, when it had one. */
function showResult(answer, saved, { mode, kind }) {
  const content = [el('h2', { text: 'Nouveau fichier créé' })];
  if (answer.force) {
    content.push(
      el(
        'p',
        {},
        badge(false, 'Non vérifié'),
        " Exporté à votre demande malgré l'alerte : ces informations restent lisibles dans le nouveau fichier.",
      ),
      linesNote(answer.verification.problems),
    );
  } else {
    content.push(
      el(
        'p',
        {},
        badge(true, 'Vérifié'),
        ` Aucune des ${answer.verification.checked_values} informations cachées n'apparaît dans le nouveau fichier.`,
      ),
    );
  }
  const { report } = answer;
  const extras = [];
  if (report.images_modified > 0) extras.push(`${report.images_modified} image(s) modifiée(s)`);
  if (report.annotations_removed > 0)
    extras.push(`${report.annotations_removed} commentaire(s) supprimé(s)`);
  content.push(
    el(
      'p',
      { className: 'result-line' },
      el('b', { text: baseName(answer.path) }),
      ` — ${report.zones} information(s) ${mode === 'masquer' ? 'cachée(s)' : 'remplacée(s)'}` +
        (extras.length > 0 ? ', ' + extras.join(', ') : '') +
        '.',
    ),
    el('p', { text: HIDDEN_INFO[kind] }),
  );
  if (report.warnings.length > 0) content.push(linesNote(report.warnings));
  const close = { label: 'Fermer', primary: true };
  if (answer.table.length === 0) {
    modal(content, [close]);
    return;
  }
  content.push(correspondenceTable(answer.table));
  const stem = withoutExt(answer.path);
  if (saved && !saved.error) {
    content.push(
      el(
        'p',
        { className: 'table-saved' },
        badge(true, 'Table de correspondance enregistrée'),
        ' ',
        el('b', { text: baseName(saved.path) }),
        ', à côté du nouveau fichier' +
          (saved.encrypted ? ', protégée par votre mot de passe' : ', sans mot de passe') +
          '. Rangez-la à part si vous transmettez le fichier. Pour retrouver les vraies informations : bouton ',
        el('b', { text: 'Restaurer…' }),
      ),
    );
    modal(content, [close]);
    return;
  }
  content.push(
    el(
      'p',
      { className: 'note' },
      "La table de correspondance n'a pas pu être enregistrée" +
        (saved?.error ? ` (${saved.error})` : '') +
        '. Enregistrez-la maintenant, protégée par un mot de passe : sans elle, impossible de retrouver les vraies informations.',
    ),
  );
  modal(content, [
    {
      label: 'Enregistrer avec mot de passe…',
      primary: true,
      stay: true,
      run: () => saveEncryptedTable(stem),
    },
    { label: 'Sans mot de passe (CSV)…', stay: true, run: () => saveCsvTable(stem) },
    { label: 'Fermer' },
  ]);
}

/** The choice of the tabs to export: their ids in tab order, or null when cancelled. */
function askTabsSelection() {
  return new Promise((resolve) => {
    const failure = el('p', { className: 'err', attrs: { hidden: '' } });
    const all = el('input', { attrs: { type: 'checkbox' } });
    all.checked = true;
    const boxes = state.tabs.map((tab) => {
      const box = el('input', { attrs: { type: 'checkbox', 'data-id': String(tab.id) } });
      box.checked = true;
      return box;
    });
    const rows = state.tabs.map((tab, i) => {
      const status = tabStatus(tab);
      return el(
        'label',
        { className: 'sel-row' },
        boxes[i],
        el('span', { className: `dot ${status}`, attrs: { 'aria-hidden': 'true' } }),
        el('span', { className: 'name', text: tab.doc.name }),
        el('span', {
          className: 'count',
          text: `${tickedCount(tab)} information(s)` + (status === 'check' ? ' · à vérifier' : ''),
        }),
      );
    });
    const mainLabel = 'Continuer avec';
    const ticked = () => boxes.filter((box) => box.checked);
    const update = () => {
      const n = ticked().length;
      all.checked = n === boxes.length;
      all.indeterminate = n > 0 && n < boxes.length;
      failure.hidden = true;
      const main = $('modalActions').lastElementChild;
      if (main)
        main.textContent = n > 0 ? `Continuer avec ${n} document${n > 1 ? 's' : ''}` : 'Continuer';
    };
    all.addEventListener('change', () => {
      for (const box of boxes) box.checked = all.checked;
      update();
    });
    for (const box of boxes) box.addEventListener('change', update);
    const accept = () => {
      const chosen = ticked().map((box) => Number(box.dataset.id));
      if (chosen.length === 0) {
        failure.textContent = 'Cochez au moins un document.';
        failure.hidden = false;
        return;
      }
      resolve(chosen);
      closeModal();
    };
    modal(
      [
        el('h2', { text: 'Quels documents enregistrer ?' }),
        el(
          'p',
          {},
          'Chaque document garde ses propres choix (informations cochées, mode ',
          el('b', { text: state.mode === 'masquer' ? 'Masquer' : 'Pseudonymiser' }),
          ').',
        ),
        el(
          'label',
          { className: 'sel-all' },
          all,
          el('b', { text: 'Tous les documents' }),
          ` (${state.tabs.length})`,
        ),
        el('div', { className: 'sel-list' }, ...rows),
        failure,
      ],
      [
        { label: 'Annuler', run: () => resolve(null) },
        { label: mainLabel, primary: true, stay: true, run: accept },
      ],
    ).then(() => resolve(null));
    update();
  });
}

/** The export of several documents into one folder. */
async function exportAll() {
  if (state.tabs.length === 0) return;
  saveTab();
  const mode = state.mode;
  const chosen = await askTabsSelection();
  if (!chosen) return;
  let tables = null;
  if (mode === 'pseudonymiser') {
    tables = await askLotTables(chosen.length, false);
    if (!tables) return;
  }
  const folderOptions = { directory: true, multiple: false };
  if (state.doc && !state.doc.example) folderOptions.defaultPath = dirOf(state.doc.path);
  const dossier = await openDialog(folderOptions);
  if (dossier == null) return;
  const choix = state.tabs
    .filter((tab) => chosen.includes(tab.id))
    .map((tab) => ({ id: tab.id, ids: tickedIds(tab) }));
  await runLot(
    { choix, mode, dossier, tables },
    `Création et vérification de ${choix.length} documents…`,
  );
}

/** Calls exporter_tous with a request and shows its answer. */
async function runLot(request, busyText) {
  const answer = await busyInvoke(busyText, 'exporter_tous', request, 'Export non réalisé');
  if (answer) showLotResult(answer.value, request);
}

/** One line of the result of several documents. */
function lotLine(item) {
  const what = el('div', { className: 'lot-name' }, item.name);
  if (item.path) what.append(' → ', el('b', { text: baseName(item.path) }));
  const stateText = item.force ? 'Non vérifié' : item.ok ? 'Vérifié' : 'Non créé';
  return el(
    'div',
    { className: item.ok ? 'lot-item ok' : 'lot-item failed' },
    el('span', { className: 'lot-mark', text: item.ok ? '✓' : '✕' }),
    el(
      'div',
      { className: 'lot-body' },
      what,
      ...(item.table
        ? [el('div', { className: 'lot-table', text: `table : ${baseName(item.table)}` })]
        : []),
      el(
        'div',
        { className: 'lot-state' },
        badge(item.ok && !item.force, stateText),
        ' ',
        el('span', { text: item.message }),
      ),
    ),
  );
}

/** The result of several documents, with the request it answers. */
function showLotResult(items, request) {
  const ok = items.filter((item) => item.ok).length;
  const forced = items.filter((item) => item.force).length;
  const failed = items.length - ok;
  const counts = [badge(true, `${ok - forced} créé(s) et vérifié(s)`)];
  if (forced > 0) counts.push(' ', badge(false, `${forced} créé(s) sans vérification`));
  if (failed > 0) counts.push(' ', badge(false, `${failed} non créé(s)`));
  const content = [
    el('h2', { text: 'Nouveaux fichiers créés' }),
    el('p', { className: 'lot-counts' }, ...counts),
    el('div', { className: 'lot-list' }, ...items.map(lotLine)),
    el('p', {
      text: `Nouveaux fichiers enregistrés dans ${shortPath(request.dossier)}. Vos fichiers de départ n'ont pas changé.`,
    }),
  ];
  const actions = [];
  const separate = request.tables?.separees === true;
  if (separate && ok > 0) {
    content.push(
      el(
        'p',
        { className: 'note' },
        'Chaque document a sa propre table de correspondance, enregistrée à côté de lui' +
          (request.tables.format === 'csv'
            ? ', sans mot de passe : rangez-les en lieu sûr'
            : ' et protégée par votre mot de passe') +
          '. Pour retrouver les vraies informations : bouton ',
        el('b', { text: 'Restaurer…' }),
      ),
    );
  } else if (request.mode === 'pseudonymiser' && ok > 0) {
    content.push(
      el('p', {
        className: 'note',
        text: 'Une même personne a le même pseudonyme dans tous les documents. Enregistrez la table commune, chiffrée, pour pouvoir restaurer plus tard.',
      }),
    );
    const stem = `${request.dossier}/export-${new Date().toISOString().slice(0, 10)}`;
    actions.push({
      label: 'Enregistrer avec mot de passe…',
      primary: true,
      stay: true,
      run: () => saveEncryptedTable(stem),
    });
  }
  const blocked = items.filter((item) => item.bloque);
  if (blocked.length > 0) {
    actions.push({
      label:
        blocked.length === 1
          ? 'Exporter quand même le document bloqué…'
          : `Exporter quand même les ${blocked.length} documents bloqués…`,
      danger: true,
      stay: true,
      run: () => forceLot(blocked, request),
    });
  }
  actions.push({ label: 'Fermer', primary: !actions.some((action) => action.primary) });
  modal(content, actions);
}

/** Forces the blocked documents of a request, once the user agrees. */
async function forceLot(blocked, request) {
  const problems = blocked.map((item) => {
    const why = item.message.startsWith(ITEM_BLOQUE + ' ')
      ? item.message.slice(ITEM_BLOQUE.length + 1)
      : item.message;
    return `${item.name} : ${why}`;
  });
  if (!(await confirmForce(problems, blocked.length))) {
    closeModal();
    return;
  }
  const ids = blocked.map((item) => item.id);
  const forced = {
    ...request,
    choix: request.choix.filter((choice) => ids.includes(choice.id)),
    forcer: true,
  };
  await runLot(forced, `Création de ${blocked.length} document(s)…`);
}

/* ── Correspondence tables and restoring ─────────────────────────────────────────────── */

const RECENT_TABLES_KEY = 'zp.tables_recentes';
const RECENT_TABLES_MAX = 5;
const TABLE_FILTER = Object.freeze({ name: 'Table Zephane chiffrée', extensions: ['zptable'] });
const PASTED_LABEL = /\[[A-Za-z\u00c0-\u00ff_]+_[0-9]+\]/g;
const REMEMBERED_HINT = "Vous l'avez déjà tapé : laissez vide";

// Kept in memory only, for the life of the page: never stored, never in `state`.
const restoring = { password: null, open: false };

/** The rows the shown document's table will have: one per label, in order of first use. */
function tablePreviewRows() {
  if (!state.analysis) return [];
  computePseudonyms();
  const rows = new Map();
  for (const d of state.analysis.detections) {
    const label = state.pseudo.get(d.key);
    if (!isOn(d) || d.general != null || !label) continue;
    const text = clean(d.text);
    const row = rows.get(label);
    if (!row) {
      rows.set(label, { label, category: d.category_label, texts: [text], count: 1, first: d });
      continue;
    }
    if (!row.texts.includes(text)) row.texts.push(text);
    row.count += 1;
  }
  return [...rows.values()];
}

/** The shown document's table as the host takes it; empty when no document is shown. */
function currentTableEntries() {
  return tablePreviewRows().map((row) => ({
    pseudonym: row.label,
    category: row.category,
    values: row.texts,
  }));
}

/** The table preview of the shown document. */
function showCurrentTable() {
  if (!state.doc) return;
  const rows = tablePreviewRows();
  const content = [
    el('h2', { text: 'Table de correspondance' }),
    el(
      'p',
      {},
      el('b', { text: state.doc.name }),
      ` — ${rows.length} étiquette(s). Voici la table qui sera enregistrée avec le nouveau fichier. Elle suit vos choix : si vous cochez ou décochez une information, elle change.`,
    ),
    el(
      'p',
      {},
      el('b', { text: 'Elle contient les vraies informations' }),
      ' : ne la transmettez jamais avec le nouveau fichier.',
    ),
  ];
  if (rows.length === 0) {
    content.push(
      el('p', { className: 'note', text: "Aucune information n'est cochée : la table est vide." }),
    );
    modal(content, [{ label: 'Fermer', primary: true }]);
    return;
  }
  const search = el('input', {
    attrs: {
      type: 'search',
      placeholder: 'Rechercher une étiquette ou un nom…',
      spellcheck: 'false',
    },
  });
  const lines = rows.map((row) => {
    const line = el(
      'tr',
      { title: 'Voir où elle se trouve dans le document' },
      el('td', {}, el('b', { text: row.label })),
      el('td', {}, ...row.texts.map((text) => el('div', { text }))),
      el('td', { text: row.category }),
      el('td', { text: String(row.count) }),
    );
    line.addEventListener('click', () => {
      closeModal();
      focusDetection(row.first);
    });
    return line;
  });
  search.addEventListener('input', () => {
    const query = search.value.trim().toLowerCase();
    for (const line of lines) line.hidden = !line.textContent.toLowerCase().includes(query);
  });
  const head = el(
    'tr',
    {},
    ...['Étiquette', 'Information réelle', 'Type', 'Nombre'].map((text) => el('th', { text })),
  );
  content.push(
    search,
    el(
      'div',
      { className: 'corr-wrap' },
      el('table', { className: 'corr preview' }, el('thead', {}, head), el('tbody', {}, ...lines)),
    ),
  );
  modal(content, [{ label: 'Fermer', primary: true }]);
}

/** Focuses a field once the dialog has settled. */
function focusSoon(field) {
  setTimeout(() => field.focus(), 30);
}

/** The password dialog: the typed password, or null when cancelled. */
function askPassword(title, text, confirm, mainLabel) {
  return new Promise((resolve) => {
    const password = passwordField('Mot de passe');
    const confirmation = confirm ? passwordField('Retapez le mot de passe') : null;
    const failure = el('p', { className: 'err', attrs: { hidden: '' } });
    const accept = () => {
      const typed = password.input.value;
      let refusal = '';
      if (confirm && charCount(typed) < 8)
        refusal = 'Le mot de passe doit contenir au moins 8 caractères.';
      else if (confirm && typed !== confirmation.input.value)
        refusal = 'Les deux mots de passe ne correspondent pas. Retapez-les.';
      else if (typed === '') refusal = 'Saisissez le mot de passe.';
      if (refusal) {
        failure.textContent = refusal;
        failure.hidden = false;
        return;
      }
      resolve(typed);
      closeModal();
    };
    const fields = [password, confirmation].filter(Boolean);
    for (const { input } of fields) {
      input.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          actionButton(mainLabel)?.click();
        }
      });
    }
    modal(
      [el('h2', { text: title }), el('p', {}, ...text), ...fields.map((f) => f.label), failure],
      [
        { label: 'Annuler', run: () => resolve(null) },
        { label: mainLabel, primary: true, stay: true, run: accept },
      ],
    ).then(() => resolve(null));
    focusSoon(password.input);
  });
}

/** Saves the last export's table, encrypted, under a path that begins with `stem`. */
async function saveEncryptedTable(stem) {
  const password = await askPassword(
    'Protéger la table de correspondance',
    [
      "Choisissez un mot de passe d'au moins 8 caractères. ",
      el('b', { text: 'Notez-le bien' }),
      " : sans lui, personne ne pourra ouvrir la table, pas même vous, et il n'existe aucun moyen de le retrouver.",
    ],
    true,
    'Continuer',
  );
  if (password == null) return;
  const path = await saveDialog({ defaultPath: `${stem}-table.zptable`, filters: [TABLE_FILTER] });
  if (path == null) return;
  const saved = await busyInvoke(
    'Chiffrement de la table…',
    'enregistrer_table',
    { destination: path, motDePasse: password },
    'Enregistrement impossible',
  );
  if (!saved) return;
  modal(
    [
      el('h2', { text: 'Table de correspondance enregistrée' }),
      el('p', {}, el('b', { text: baseName(path) }), ' est protégée par votre mot de passe.'),
      el(
        'p',
        {},
        'Pour retrouver plus tard les vraies informations : bouton ',
        el('b', { text: 'Restaurer…' }),
      ),
    ],
    [{ label: 'Fermer', primary: true }],
  );
}

/** Saves the last export's table as CSV, once the user agrees. */
async function saveCsvTable(stem) {
  const go = await askDialog(
    'Sans mot de passe, toute personne qui ouvre ce fichier peut lire les vraies informations. Il est plus sûr de le protéger par un mot de passe. Continuer quand même ?',
    { title: 'Zephane', kind: 'warning', okLabel: 'Continuer', cancelLabel: 'Annuler' },
  );
  if (!go) return;
  const path = await saveAs(`${stem}-table.csv`, 'CSV', 'csv');
  if (path == null) return;
  try {
    await invoke('enregistrer_table', { destination: path, motDePasse: null });
  } catch (message) {
    errorModal('Enregistrement impossible', message);
    return;
  }
  await messageDialog('Table de correspondance enregistrée, sans mot de passe.', {
    title: 'Zephane',
    kind: 'info',
    okLabel: 'OK',
  });
}

/** The recent tables, most recent first: {path, document, used}. */
function recentTables() {
  const stored = prefJson(RECENT_TABLES_KEY, []);
  if (!Array.isArray(stored)) return [];
  return stored.filter((entry) => isRecord(entry) && typeof entry.path === 'string' && entry.path);
}

/** Puts a table on top of the recent ones; only its path and document name are kept. */
function rememberTable(path, documentName) {
  const others = recentTables().filter((entry) => entry.path !== path);
  const entry = { path, document: documentName ?? '', used: Date.now() };
  prefSet(RECENT_TABLES_KEY, JSON.stringify([entry, ...others].slice(0, RECENT_TABLES_MAX)));
}

/** Opens a table file with the typed password, or the remembered one when nothing was typed. */
async function unlockTable(path, typed) {
  const password = typed !== '' ? typed : restoring.password;
  if (!password) throw "Tapez le mot de passe choisi lors de l'enregistrement.";
  const info = await invoke('ouvrir_table', { path, motDePasse: password });
  restoring.password = password;
  rememberTable(path, info.document);
  return info;
}

/** The native dialog for one table file, starting in the folder of the most recent table. */
function chooseTableFile() {
  const options = { multiple: false, directory: false, filters: [TABLE_FILTER] };
  const last = recentTables()[0];
  if (last) options.defaultPath = dirOf(last.path);
  return openDialog(options);
}

function reportText(report) {
  let text = `${report.replaced} étiquette(s) remplacée(s).`;
  if (report.unknown.length > 0)
    text += ` Étiquettes absentes de la table, laissées telles quelles : ${report.unknown.join(', ')}.`;
  return text;
}

/** How long ago a time in milliseconds was. */
function ago(time) {
  const minutes = Math.round((Date.now() - time) / 60000);
  if (minutes < 1) return "à l'instant";
  if (minutes < 60) return `il y a ${minutes} min`;
  const hours = Math.round(minutes / 60);
  if (hours < 24) return `il y a ${hours} h`;
  return 'le ' + new Date(time).toLocaleDateString('fr-FR');
}

function doneBadge() {
  return badge(true, "C'est fait");
}

/** The password form of a restore screen; Enter runs `submit`. */
function restorePasswordForm(submit) {
  const field = el('input', { attrs: { type: 'password', autocomplete: 'off' } });
  if (restoring.password) field.placeholder = REMEMBERED_HINT;
  const form = el(
    'form',
    { className: 'rs-pw' },
    el('label', { className: 'field' }, 'Mot de passe', field),
  );
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    submit();
  });
  return { form, field };
}

/** The restore start screen. */
function startRestore() {
  restoring.open = true;
  const pickDocument = el('button', {
    className: 'btn primary',
    text: 'Choisir le document…',
    attrs: { type: 'button' },
  });
  pickDocument.addEventListener('click', async () => {
    const chosen = await openDialog({
      multiple: false,
      directory: false,
      filters: [{ name: 'Document pseudonymisé', extensions: [...RESTORE_EXT] }],
    });
    if (chosen != null) restoreDocument(chosen);
  });
  const pasteText = el('button', {
    className: 'btn',
    text: 'Coller un texte…',
    attrs: { type: 'button' },
  });
  pasteText.addEventListener('click', () => restoreText());
  modal(
    [
      el('h2', { text: 'Retrouver les vraies informations' }),
      el('p', { text: 'Remettre les vrais noms à la place des étiquettes ([PERSONNE_1]…).' }),
      el(
        'div',
        { className: 'rs-choices' },
        el(
          'div',
          { className: 'rs-choice hot' },
          el('h3', { text: 'Un document' }),
          el('p', {
            text: 'Glissez ici le fichier qui contient des étiquettes. Zephane retrouve tout seul sa table de correspondance.',
          }),
          pickDocument,
        ),
        el(
          'div',
          { className: 'rs-choice' },
          el('h3', { text: 'Un texte' }),
          el('p', {
            text: "Une réponse d'IA, un courriel… écrit à partir d'un document qui contient des étiquettes.",
          }),
          pasteText,
        ),
      ),
    ],
    [{ label: 'Fermer', run: closeRestore }],
  );
}

/** Leaves the restore screens and empties the host's restore table. */
async function closeRestore() {
  restoring.open = false;
  try {
    await invoke('fermer_table');
  } catch (message) {
    console.error(message);
  }
}

/** The output proposed for a restored document: beside it, "-pseudonymise" dropped. */
function restoredPath(source) {
  return withoutExt(source).replace(/-pseudonymise$/, '') + '-restaure.' + extOf(source);
}

/** The document restore screen for `source`, with a chosen table or the one beside it. */
async function restoreDocument(source, chosenTable) {
  restoring.open = true;
  const ext = extOf(source);
  if (!RESTORE_EXT.includes(ext)) {
    errorModal(
      'Impossible de traiter ce fichier',
      `Zephane ne sait pas remettre les informations dans un fichier .${ext}.\nIl accepte les PDF, Word, Excel, PowerPoint et fichiers texte.`,
    );
    return;
  }
  let table = chosenTable ?? null;
  if (!table) {
    try {
      table = await invoke('chercher_table', { document: source });
    } catch (message) {
      console.error(message);
    }
  }
  const name = baseName(source);
  let output = restoredPath(source);
  const outputName = el('b', { text: baseName(output) });
  const failure = el('p', { className: 'err', attrs: { hidden: '' } });
  const result = el('div', { className: 'rs-result' });
  const mainLabel = 'Retrouver les informations';
  const content = [
    el('h2', { text: "Retrouver les vraies informations d'un document" }),
    el(
      'div',
      { className: 'rs-source' },
      el('b', { text: name }),
      el('div', { className: 'hint', text: shortPath(dirOf(source)) }),
    ),
  ];
  let field = null;
  const run = async () => {
    failure.hidden = true;
    failure.textContent = '';
    busy('Ouverture de la table…');
    try {
      let info;
      try {
        info = await unlockTable(table, field.value);
      } catch (message) {
        busy();
        failure.textContent = String(message);
        failure.hidden = false;
        field.focus();
        return;
      }
      field.value = '';
      if (info.document && info.document !== name) {
        busy();
        const go = await askDialog(
          `Cette table semble appartenir à un autre document (« ${info.document} », et non « ${name} »).\n\nSi vous avez seulement renommé le fichier, continuez. Sinon, les étiquettes risquent d'être remplacées par de mauvais noms.`,
          {
            title: 'Zephane',
            kind: 'warning',
            okLabel: 'Continuer quand même',
            cancelLabel: 'Annuler',
          },
        );
        if (!go) return;
      }
      busy('Remise des vraies informations…');
      try {
        const report = await invoke('restaurer_fichier', { source, destination: output });
        result.replaceChildren(
          el(
            'p',
            {},
            doneBadge(),
            ' ',
            el('b', { text: baseName(output) }),
            ` — ${reportText(report)}`,
          ),
        );
        actionButton(mainLabel)?.remove();
      } catch (message) {
        result.replaceChildren(el('pre', { className: 'error-text', text: String(message) }));
      }
    } finally {
      busy();
    }
  };
  if (table) {
    const password = restorePasswordForm(run);
    field = password.field;
    const change = el('button', { className: 'link', text: 'Changer…', attrs: { type: 'button' } });
    change.addEventListener('click', async () => {
      const chosen = await saveAs(output, formatName(ext), ext);
      if (chosen == null) return;
      output = chosen;
      outputName.textContent = baseName(output);
    });
    content.push(
      el(
        'div',
        { className: 'rs-found' },
        el('span', { className: 'rs-sign', text: '✓' }),
        el(
          'div',
          {},
          (chosenTable ? 'Table de correspondance choisie' : 'Table de correspondance trouvée') +
            ' : ',
          el('b', { text: baseName(table) }),
          ...(chosenTable
            ? []
            : [el('div', { className: 'hint', text: 'elle était à côté du document' })]),
        ),
      ),
      password.form,
      failure,
      el(
        'p',
        {},
        'Le résultat sera enregistré sous ',
        outputName,
        ', dans le même dossier. ',
        change,
      ),
    );
  } else {
    const expected = baseName(withoutExt(source)) + '-table.zptable';
    const pick = el('button', {
      className: 'btn',
      text: 'Choisir la table…',
      attrs: { type: 'button' },
    });
    pick.addEventListener('click', async () => {
      const chosen = await chooseTableFile();
      if (chosen != null) restoreDocument(source, chosen);
    });
    content.push(
      el(
        'div',
        { className: 'rs-warn' },
        el('span', { className: 'rs-sign', text: '!' }),
        el(
          'div',
          {},
          el('div', { text: "La table de correspondance n'est pas à côté de ce document." }),
          el(
            'div',
            {},
            "Indiquez où vous l'avez rangée : son nom se termine normalement par « -table » (",
            el('b', { text: expected }),
            ').',
          ),
        ),
      ),
      pick,
      el('p', {
        className: 'hint',
        text: "Si vous choisissez la table d'un autre document, Zephane vous prévient.",
      }),
    );
  }
  content.push(result);
  const actions = [
    { label: 'Retour', stay: true, run: startRestore },
    { label: 'Fermer', run: closeRestore },
  ];
  if (table) actions.push({ label: mainLabel, primary: true, stay: true, run });
  modal(content, actions);
  if (field) focusSoon(field);
}

/** The labels of a pasted text, distinct and in upper case. */
function pastedLabels(text) {
  return new Set((text.match(PASTED_LABEL) ?? []).map((label) => label.toUpperCase()));
}

/** The text restore screen, with a picked table file when given. */
function restoreText(picked, typedText = '') {
  restoring.open = true;
  const entries = state.doc ? currentTableEntries() : [];
  const labels = new Set(entries.map((entry) => entry.pseudonym.toUpperCase()));
  const choices = [];
  if (entries.length > 0) choices.push({ kind: 'doc' });
  if (picked) choices.push({ kind: 'file', path: picked, line: 'table choisie' });
  for (const recent of recentTables()
    .filter((entry) => entry.path !== picked)
    .slice(0, 3)) {
    choices.push({
      kind: 'file',
      path: recent.path,
      line: `utilisée ${ago(recent.used)}`,
      recent: true,
    });
  }
  choices.push({ kind: 'other' });
  const start = picked ? choices.findIndex((choice) => choice.path === picked) : 0;

  const area = el('textarea', {
    className: 'rs-text',
    attrs: {
      spellcheck: 'false',
      placeholder:
        'Collez ici le texte qui contient des étiquettes comme [PERSONNE_1]… Elles sont reconnues même un peu modifiées (« Personne 1 », « [personne_1] »).',
    },
  });
  area.value = typedText;
  const failure = el('p', { className: 'err', attrs: { hidden: '' } });
  const result = el('div', { className: 'rs-result' });
  const clearFailure = () => {
    failure.hidden = true;
    failure.textContent = '';
  };
  const fail = (message) => {
    failure.textContent = String(message);
    failure.hidden = false;
  };
  let docLine = null;
  const radios = choices.map((choice, i) => {
    const radio = el('input', { attrs: { type: 'radio', name: 'rsTable', value: String(i) } });
    radio.checked = i === start;
    return radio;
  });
  const rows = choices.map((choice, i) => {
    const row = el('label', { className: 'rs-t' }, radios[i]);
    if (choice.kind === 'doc') {
      docLine = el('div', { className: 'hint' });
      row.append(
        el(
          'div',
          { className: 'rs-t-body' },
          el(
            'div',
            {},
            el('b', { text: state.doc.name }),
            ' ',
            el('span', { className: 'muted', text: '— document ouvert' }),
          ),
          docLine,
        ),
        el('span', { className: 'tag', text: 'ouverte' }),
      );
    } else if (choice.kind === 'file') {
      row.append(
        el(
          'div',
          { className: 'rs-t-body' },
          el('div', { text: baseName(choice.path) }),
          el('div', { className: 'hint', text: choice.line }),
        ),
      );
      if (choice.recent) row.append(el('span', { className: 'tag grey', text: 'récente' }));
    } else {
      row.append(el('div', { className: 'rs-t-body', text: 'Choisir une autre table…' }));
    }
    return row;
  });
  const selected = () => choices[radios.findIndex((radio) => radio.checked)];
  const password = restorePasswordForm(() => actionButton('Retrouver les informations')?.click());
  const showForm = () => {
    password.form.hidden = selected()?.kind !== 'file';
  };
  const count = () => {
    if (!docLine) return;
    const found = pastedLabels(area.value);
    const known = [...found].filter((label) => labels.has(label)).length;
    docLine.textContent =
      `${entries.length} étiquette(s)` +
      (found.size > 0 ? ` · en reconnaît ${known} sur ${found.size} dans le texte` : '');
  };
  area.addEventListener('input', count);
  for (const [i, radio] of radios.entries()) {
    radio.addEventListener('change', async () => {
      clearFailure();
      if (choices[i].kind !== 'other') {
        showForm();
        return;
      }
      const chosen = await chooseTableFile();
      if (chosen != null) {
        restoreText(chosen, area.value);
        return;
      }
      radios[start].checked = true;
      showForm();
    });
  }

  const run = async () => {
    clearFailure();
    const text = area.value;
    if (text.trim() === '') {
      fail("Collez d'abord le texte.");
      return;
    }
    const choice = selected();
    busy('Remise des vraies informations…');
    try {
      if (choice.kind === 'doc') {
        await invoke('utiliser_table_document', { document: state.doc.name, entries });
      } else if (choice.kind === 'file') {
        await unlockTable(choice.path, password.field.value);
        password.field.value = '';
      } else {
        return;
      }
      const [restored, report] = await invoke('restaurer_texte', { texte: text });
      showRestoredText(result, restored, report);
    } catch (message) {
      fail(message);
    } finally {
      busy();
    }
  };
  modal(
    [
      el('h2', { text: "Retrouver les vraies informations d'un texte" }),
      area,
      el('p', { text: 'Quelle table de correspondance utiliser ?' }),
      el('div', { className: 'rs-tables' }, ...rows),
      password.form,
      failure,
      result,
    ],
    [
      { label: 'Retour', stay: true, run: startRestore },
      { label: 'Fermer', run: closeRestore },
      { label: 'Retrouver les informations', primary: true, stay: true, run },
    ],
  );
  showForm();
  count();
  focusSoon(area);
}

/** The restored text, read-only, with its copy button. */
function showRestoredText(result, restored, report) {
  const shown = el('textarea', {
    className: 'rs-text',
    attrs: { readonly: '', spellcheck: 'false' },
  });
  shown.value = restored;
  const copy = el('button', { className: 'btn', text: 'Copier', attrs: { type: 'button' } });
  copy.addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(restored);
    } catch {
      shown.select();
      document.execCommand('copy');
    }
    toast('Texte copié : vous pouvez le coller où vous voulez.');
  });
  result.replaceChildren(el('p', {}, doneBadge(), ' ', reportText(report)), shown, copy);
}

/** The top-bar buttons of the export and the tables. */
function bindExportControls() {
  $('btnExport').addEventListener('click', doExport);
  $('btnExportAll').addEventListener('click', exportAll);
  $('btnTable').addEventListener('click', showCurrentTable);
  $('btnRestore').addEventListener('click', startRestore);
}

/* ── Events of the page ──────────────────────────────────────────────────────────────── */

const hasCommandKey = (event) => event.ctrlKey || event.metaKey;

/** F5 and Ctrl+R would reload the page and close every open document. */
function refuseReload(event) {
  if (event.key === 'F5' || (hasCommandKey(event) && event.key.toLowerCase() === 'r')) {
    event.preventDefault();
  }
}

function onShortcut(event) {
  const free = !dialogShown();
  if (hasCommandKey(event) && event.key === '\\') {
    event.preventDefault();
    if (state.doc && free) $('panelToggle').click();
  } else if (hasCommandKey(event) && !event.shiftKey && event.key.toLowerCase() === 'o') {
    event.preventDefault();
    if (free) chooseFile();
  } else if (event.ctrlKey && event.key === 'Tab') {
    event.preventDefault();
    if (state.tabs.length > 1 && free) stepTab(event.shiftKey ? -1 : 1);
  }
}

/** Text fields keep their own menu (cut, copy, paste); the web view's is refused elsewhere. */
function refuseContextMenu(event) {
  const target = event.target;
  const editable =
    target.isContentEditable ||
    target.matches?.(
      'textarea, input:not([type]), input[type=text], input[type=search], input[type=password], input[type=email], input[type=tel], input[type=url], input[type=number]',
    );
  if (!editable) event.preventDefault();
}

let termsGateShown = false;

/** Files dropped on the window: documents open, a folder or another file is explained. */
function routeDrop(paths) {
  // Nothing opens before the terms of use are accepted.
  if (termsGateShown || paths.length === 0) return;
  const table = paths.find((path) => path.toLowerCase().endsWith('.zptable'));
  if (table) {
    restoreText(table);
    return;
  }
  const restorable = paths.find((path) => RESTORE_EXT.includes(extOf(path)));
  if (restoring.open && dialogShown() && restorable) {
    restoreDocument(restorable);
    return;
  }
  const openable = paths.filter((path) => OPEN_EXT.includes(extOf(path)));
  if (openable.length > 0) {
    openLot(openable);
  } else if (paths.some(isFolderPath)) {
    errorModal(
      'Dossier',
      'On ne peut pas encore ouvrir un dossier entier. Glissez plutôt les fichiers eux-mêmes, ou cliquez sur « Ouvrir des documents… ».',
    );
  } else {
    errorModal(
      'Fichier non pris en charge',
      'Zephane ne sait pas ouvrir ce fichier. Il accepte les PDF, Word, Excel, PowerPoint, les fichiers texte et les images (PNG, JPEG, TIFF…).',
    );
  }
}

function bindDrops() {
  const card = $('drop');
  onHostEvent(DRAG_EVENTS.enter, () => card.classList.add('over'));
  onHostEvent(DRAG_EVENTS.leave, () => card.classList.remove('over'));
  onHostEvent(DRAG_EVENTS.drop, (payload) => {
    card.classList.remove('over');
    const paths = Array.isArray(payload?.paths)
      ? payload.paths.filter((path) => typeof path === 'string')
      : [];
    routeDrop(paths);
  });
  // The shell hands drops over as paths; the page itself never opens a dropped file.
  for (const type of ['dragover', 'drop'])
    document.addEventListener(type, (event) => event.preventDefault());
}

function bindControls() {
  bindSegmented($('modeSwitch'), (value) => {
    state.mode = value;
  });
  bindSegmented($('viewSwitch'), (value) => {
    state.view = value;
  });
  $('panelToggle').addEventListener('click', () =>
    setPanel(document.body.classList.contains('panel-closed'), true),
  );
  $('btnOpen2').addEventListener('click', chooseFile);
  $('btnBatch').addEventListener('click', () => startBatch());
  bindTabStrip();
  bindDrops();
  bindExportControls();
  document.addEventListener('keydown', onShortcut);
  document.addEventListener('contextmenu', refuseContextMenu);
}

/* ── Terms of use ────────────────────────────────────────────────────────────────────── */

const CGU_VERSION = '2026-12-14';

function shake(element) {
  clearTimeout(element.shakeTimer);
  element.classList.remove('shake');
  void element.offsetWidth;
  element.classList.add('shake');
  element.shakeTimer = setTimeout(() => element.classList.remove('shake'), 500);
}

/** The terms dialog; resolves once the user has accepted them. */
function askTermsOfUse() {
  return new Promise((resolve) => {
    const box = el('input', { attrs: { type: 'checkbox', id: 'cguAccept' } });
    const line = el(
      'label',
      { className: 'cgu-accept' },
      box,
      el('span', { text: "J'ai lu et j'accepte les conditions générales d'utilisation." }),
    );
    const failure = el('p', { className: 'err', attrs: { hidden: '' } });
    const text = el('div', { className: 'cgu-text' }, $('cguText').content.cloneNode(true));
    const accept = async () => {
      if (!box.checked) {
        shake(line);
        return;
      }
      try {
        await invoke('accepter_cgu', { version: CGU_VERSION });
      } catch (message) {
        failure.textContent = message;
        failure.hidden = false;
        return;
      }
      closeModal();
      resolve();
    };
    modal(
      [
        el('h2', { text: "Conditions générales d'utilisation" }),
        el('p', { text: 'À lire et accepter avant la première utilisation.' }),
        text,
        line,
        failure,
      ],
      [{ label: 'Accepter et continuer', primary: true, stay: true, run: accept }],
      { wide: true },
    );
  });
}

/** Fulfilled once the terms of use of this version are accepted. */
async function runTermsGate() {
  let user;
  try {
    user = await invoke('etat_utilisateur');
  } catch (message) {
    console.error(message);
    return;
  }
  if (user.cgu === CGU_VERSION) return;
  termsGateShown = true;
  await askTermsOfUse();
  termsGateShown = false;
}

/* ── Folder batch ────────────────────────────────────────────────────────────────────── */

const ST_ICON = Object.freeze({ ok: '✓', a_relire: '!', refuse: '✕', erreur: '✕', annule: '–' });
const ST_TEXT = Object.freeze({
  ok: 'Vérifié',
  a_relire: 'Vérifié · à relire',
  refuse: 'Refusé',
  erreur: 'Erreur',
  annule: 'Annulé',
});
const BATCH_EVENT = 'lot-progression';
const BATCH_HINTS = Object.freeze({
  pseudonymiser:
    'Une même personne garde le même pseudonyme dans tous les documents ; une seule table pour le lot.',
  masquer: 'Données remplacées par des blocs noirs.',
});

// For the life of the page: the list, the destination and the typed terms (null until the
// window first reads them) outlive the windows; the mode is the one chosen in the window.
const batch = { files: [], dest: null, terms: null, mode: 'masquer' };

/** Clears the list, adds `paths` when given, and shows the set-up window. */
async function startBatch(paths = []) {
  batch.files = [];
  batch.mode = state.mode;
  if (paths.length > 0) await addToBatch(paths);
  batchSetup();
}

/** Adds the files the host lists for `paths`; the first ones set the destination. */
async function addToBatch(paths) {
  let listed;
  try {
    listed = await invoke('lister_lot', { chemins: paths });
  } catch (message) {
    toast(message);
    return;
  }
  for (const file of listed) if (!batch.files.includes(file)) batch.files.push(file);
  if (batch.dest == null && batch.files.length > 0) batch.dest = dirOf(batch.files[0]);
}

/** One line of the terms area: a bare term as its text, another as "Catégorie : texte". */
function batchTermLine(term) {
  const cat = termCat(term);
  return cat === 'terme' ? termText(term) : `${catName(cat)} : ${termText(term)}`;
}

/** A typed line "Société : ACME" is a term of that category; any other line is a bare term. */
function batchTermOf(line) {
  const parts = /^([^:]{3,20})\s+:\s+(.+)$/u.exec(line);
  const name = parts?.[1].trim().toLowerCase();
  const entry = parts && TERM_CATS.find(([, catLabel]) => catLabel.toLowerCase() === name);
  if (!entry) return line;
  const text = parts[2].trim();
  return entry[0] === 'terme' ? text : entry[0] + TERM_SEP + text;
}

function readBatchTerms(area) {
  batch.terms = area.value
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .map(batchTermOf);
}

function batchProfileLine() {
  const chosen =
    state.profile === 'auto'
      ? 'reconnu automatiquement pour chaque document'
      : (profileOf(state.profile)?.label ?? 'aucun (champs communs)');
  return `Métier : ${chosen} — se change dans le panneau de gauche.`;
}

function batchButton(label, run) {
  const button = el('button', { className: 'btn', text: label, attrs: { type: 'button' } });
  button.addEventListener('click', run);
  return button;
}

/** The set-up window: files, mode, extra terms and destination. */
function batchSetup() {
  const n = batch.files.length;
  const area = el('textarea', { attrs: { id: 'batchTerms', rows: '4', spellcheck: 'false' } });
  area.value = (batch.terms ?? state.terms).map(batchTermLine).join('\n');
  const addThen = (ask) => async () => {
    readBatchTerms(area);
    const chosen = await ask();
    if (chosen == null) return;
    await addToBatch([chosen].flat());
    batchSetup();
  };
  const addFiles = addThen(() =>
    openDialog({
      multiple: true,
      directory: false,
      filters: [{ name: 'Documents', extensions: [...OPEN_EXT] }],
    }),
  );
  const addFolder = addThen(() => openDialog({ multiple: false, directory: true }));

  const hint = el('span', { className: 'hint', text: BATCH_HINTS[batch.mode] });
  const modes = el(
    'div',
    { className: 'segmented', attrs: { role: 'tablist', 'aria-label': 'Mode du lot' } },
    ...[
      ['masquer', 'Masquer'],
      ['pseudonymiser', 'Pseudonymiser'],
    ].map(([value, label]) =>
      el('button', { text: label, attrs: { type: 'button', role: 'tab', 'data-value': value } }),
    ),
  );
  selectSegment(modes, batch.mode);
  modes.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    batch.mode = button.dataset.value;
    selectSegment(modes, batch.mode);
    hint.textContent = BATCH_HINTS[batch.mode];
  });

  const dest = el('b', { text: shortPath(batch.dest), title: batch.dest ?? '' });
  const chooseDest = batchButton('Choisir…', async () => {
    const chosen = await openDialog({ directory: true, defaultPath: batch.dest ?? undefined });
    if (chosen == null) return;
    batch.dest = chosen;
    dest.textContent = shortPath(chosen);
    dest.title = chosen;
  });

  const list =
    n === 0
      ? el('p', {
          className: 'hint',
          text:
            'Aucun document. Ajoutez des fichiers ou un dossier (PDF, Word, Excel, PowerPoint, ' +
            'texte, images).',
        })
      : el(
          'div',
          { className: 'batch-list' },
          ...batch.files.map((file) =>
            el('div', {
              className: 'batch-file',
              text: `· ${baseName(file)} ${extOf(file).toUpperCase()}`,
            }),
          ),
        );

  modal(
    [
      el('h2', { text: 'Traitement par lot' }),
      el('p', {
        text:
          'Chaque document est traité avec les réglages par défaut : catégories cochées ' +
          "d'office (les dates ne le sont pas) et termes ci-dessous. Chaque fichier produit " +
          "est vérifié ; un fichier qui contient encore une donnée n'est pas écrit.",
      }),
      el(
        'div',
        { className: 'batch-row' },
        batchButton('Ajouter des fichiers…', addFiles),
        batchButton('Ajouter un dossier…', addFolder),
        el('span', { className: 'batch-count', text: `${n} document(s)` }),
      ),
      list,
      el('div', { className: 'batch-row' }, modes, hint),
      el('p', { className: 'hint', text: batchProfileLine() }),
      el(
        'label',
        { className: 'field' },
        'Termes à masquer en plus (un par ligne : noms, sociétés, références…)',
        area,
      ),
      el('div', { className: 'batch-row' }, 'Enregistrer dans ', dest, chooseDest),
    ],
    [
      { label: 'Annuler' },
      {
        label: `Traiter ${n} document(s)`,
        primary: true,
        stay: true,
        run: () => {
          readBatchTerms(area);
          return runBatch();
        },
      },
    ],
    { wide: true },
  );
}

function batchStatus(status) {
  return el('span', { className: `st ${status}`, text: ST_ICON[status] ?? '' });
}

/** The run: the progress window filled by the host's events, then the result. */
async function runBatch() {
  if (batch.files.length === 0) {
    toast('Ajoutez au moins un document.');
    return;
  }
  if (batch.dest == null) {
    toast('Choisissez le dossier où enregistrer les fichiers produits.');
    return;
  }
  const files = [...batch.files];
  const { mode, dest } = batch;
  const total = files.length;
  const fill = el('div');
  const count = el('p', { className: 'batch-count', text: `0 / ${total}` });
  const lines = files.map((file) =>
    el('div', { className: 'batch-file', text: `· ${baseName(file)}` }),
  );
  modal(
    [
      el('h2', { text: 'Traitement en cours…' }),
      el('div', { className: 'batch-bar' }, fill),
      count,
      el('div', { className: 'batch-list' }, ...lines),
      el('p', {
        className: 'hint',
        text: 'Les scans et les images sont lus par OCR : comptez quelques secondes par page.',
      }),
    ],
    [
      {
        label: 'Arrêter',
        stay: true,
        run: async () => {
          try {
            await invoke('arreter_lot');
          } catch (message) {
            console.error(message);
            return;
          }
          toast('Arrêt après le document en cours…');
        },
      },
    ],
    { wide: true },
  );
  const stopListening = onHostEvent(BATCH_EVENT, ({ index, item }) => {
    const line = lines[index];
    if (!line) return;
    line.className = 'batch-file';
    line.replaceChildren(
      batchStatus(item.status),
      ` ${item.name} `,
      el('span', { className: `st ${item.status}`, text: ST_TEXT[item.status] ?? '' }),
      item.message ? ` ${item.message}` : '',
    );
    line.scrollIntoView({ block: 'nearest' });
    fill.style.width = `${((index + 1) / total) * 100}%`;
    count.textContent = `${index + 1} / ${total}`;
  });
  try {
    const summary = await invoke('lancer_lot', {
      fichiers: files,
      dossier: dest,
      mode,
      termes: [...batch.terms, ...settingsTerms()],
    });
    batchResult(summary, mode, dest);
  } catch (message) {
    errorModal('Lot non réalisé', message);
  } finally {
    stopListening();
  }
}

/** The result window: the counts, each file's outcome, the table and the report. */
function batchResult(s, mode, dest = batch.dest) {
  const counted = (...statuses) => s.items.filter((item) => statuses.includes(item.status)).length;
  const done = counted('ok', 'a_relire');
  const reread = counted('a_relire');
  const failed = counted('refuse', 'erreur');
  const stopped = counted('annule');
  const badges = el(
    'div',
    { className: 'batch-row' },
    badge(true, `${done} produit(s) et vérifié(s)`),
  );
  if (reread > 0) {
    const text = `${reread} lu(s) par OCR, à relire`;
    badges.append(el('span', { className: 'badge warn', text }));
  }
  if (failed > 0) badges.append(badge(false, `${failed} non produit(s)`));
  if (stopped > 0) badges.append(el('span', { className: 'badge', text: `${stopped} annulé(s)` }));

  const items = s.items.map((item) => {
    const line = el('div', { className: 'batch-file' }, batchStatus(item.status), ` ${item.name}`);
    if (item.output) line.append(' → ', el('b', { text: baseName(item.output) }));
    line.append(
      ' ',
      el('span', { className: `st ${item.status}`, text: ST_TEXT[item.status] ?? '' }),
      item.message ? ` ${item.message}` : '',
    );
    return line;
  });
  const stem = `${dest}/lot-${new Date().toISOString().slice(0, 10)}`;
  const withTable = mode === 'pseudonymiser' && s.table.length > 0;
  const content = [
    el('h2', { text: 'Lot terminé' }),
    badges,
    el('div', { className: 'batch-list' }, ...items),
    el(
      'p',
      {},
      'Fichiers enregistrés dans ',
      el('b', { text: shortPath(dest), title: dest }),
      ". Les originaux n'ont pas été modifiés.",
    ),
  ];
  if (withTable) {
    content.push(
      el('p', {
        className: 'note',
        text:
          `Une table de correspondance commune aux ${done} document(s) a été préparée ` +
          `(${s.table.length} pseudonyme(s)). Enregistrez-la chiffrée pour pouvoir restaurer ` +
          "plus tard ; elle n'est pas conservée après la fermeture de l'app.",
      }),
    );
  }
  const report = async () => {
    const path = await saveDialog({
      defaultPath: `${stem}-rapport.csv`,
      filters: [{ name: 'CSV', extensions: ['csv'] }],
    });
    if (path == null) return;
    try {
      await invoke('enregistrer_rapport_lot', { destination: path, resume: s });
    } catch (message) {
      await errorModal('Enregistrement impossible', message);
      batchResult(s, mode, dest);
      return;
    }
    toast('Rapport enregistré.');
  };
  const actions = [{ label: 'Rapport (CSV)…', stay: true, run: report }];
  if (withTable) {
    actions.push(
      { label: 'Fermer' },
      {
        label: 'Enregistrer la table chiffrée…',
        primary: true,
        stay: true,
        run: () => saveEncryptedTable(stem),
      },
    );
  } else {
    actions.push({ label: 'Fermer', primary: true });
  }
  modal(content, actions, { wide: true });
}

/* ── Start-up ────────────────────────────────────────────────────────────────────────── */

function start() {
  selectSegment($('modeSwitch'), state.mode);
  setPanel(prefGet('zp.panneau') !== 'ferme', false);
  $('termCat').replaceChildren(
    ...TERM_CATS.map(([key, name]) => el('option', { text: name, attrs: { value: key } })),
  );
  bindControls();
  bindPageView();
  bindTextView();
  bindReviewPanel();
  bindManualMarking();
  loadReferenceLists();
}

window.addEventListener('keydown', refuseReload, true);
start();
const startupGate = runTermsGate();
