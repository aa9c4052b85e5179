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
  return !path.slice(path.lastIndexOf('/') + 1).includes('.');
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
  $('btnTable').hidden = state.mode !== 'pseudonymiser';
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
  $('lnkExample').addEventListener('click', openExample);
  bindTabStrip();
  bindDrops();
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

/* ── Start-up ────────────────────────────────────────────────────────────────────────── */

function start() {
  selectSegment($('modeSwitch'), state.mode);
  setPanel(prefGet('zp.panneau') !== 'ferme', false);
  $('termCat').replaceChildren(
    ...TERM_CATS.map(([key, name]) => el('option', { text: name, attrs: { value: key } })),
  );
  bindControls();
}

window.addEventListener('keydown', refuseReload, true);
start();
const startupGate = runTermsGate();
