'use strict';
// Zephane's page: the bridge to the host, the client state and its named operations, the
// preferences, and the helpers every view shares. Each view is a classic script of its own,
// loaded after this one by index.html (dialogs, tabs, pageview, textviews, review, docblock,
// marking, exports, tables, batch, then events, which starts the page; settings.js and
// tour.js last). The scripts share one page-wide namespace, the top-level names of these
// files: a view reaches another only through the names it declares at its top level, and
// only once the page has loaded, never while the scripts are still being read.
//
// Every text that comes from a document, the host or the user reaches the page through
// textContent or a DOM attribute, never through markup: nothing of it can run.

/* ── Answer shapes: the records the host sends, as the views read them ─────────────── */

/**
 * A rectangle in PDF points, origin at the page's top left, y downwards.
 * @typedef {{x: number, y: number, w: number, h: number}} Rect
 */

/**
 * A rectangle in PDF points, origin at the bottom left: left, bottom, right, top.
 * @typedef {[number, number, number, number]} Box
 */

/**
 * One page of a PDF (or of the one-page PDF made from a picture).
 * @typedef {{index: number, width: number, height: number, char_count: number,
 *   image_count: number, ocr: boolean}} PageInfo
 */

/**
 * One finding placed in a document. `char_start` and `char_end` count characters of the
 * page (PDF) or code points of the block (Office and text); `id` starts with "m" for a
 * selection made by hand.
 * @typedef {{id: string, page: number, char_start: number, char_end: number, text: string,
 *   category: string, category_label: string, reason: string, key: string, rects: Rect[],
 *   enabled: boolean, area: ?Box, boxes: Box[], ocr: boolean, block: ?number, cell: ?string,
 *   general: ?string}} Detection
 */

/**
 * One unit of text of an Office or text document.
 * @typedef {{index: number, label: string, text: string}} TextBlock
 */

/**
 * The document type and profession found or chosen for a document.
 * @typedef {{type_id: string, type_label: string, sous_type: string, sous_type_label: string,
 *   resume: string, profil: string, profil_label: string, auto_type: boolean,
 *   auto_profil: boolean}} Classification
 */

/**
 * One displayed cell; `block`, `start` and `end` are left out for a cell with no text block.
 * @typedef {{row: number, col: number, text: string, block?: number, start?: number,
 *   end?: number}} CellView
 */

/**
 * One sheet of a workbook as shown, its first rows only when `truncated`.
 * @typedef {{name: string, hidden: boolean, rows: number, cols: number, cells: CellView[],
 *   truncated: boolean, total_rows: number}} SheetView
 */

/**
 * The analysis of a document, manual selections after the detections.
 * @typedef {{pages: PageInfo[], detections: Detection[], warnings: string[],
 *   ocr_pages: number[], format: string, blocks: TextBlock[],
 *   classification: ?Classification, sheets: SheetView[]}} Analysis
 */

/**
 * The answer of opening a document; `already` when the file was open.
 * @typedef {{id: number, already: boolean, name: string, path: string, size: number,
 *   out_ext: string, converted: boolean, example: boolean, analysis: Analysis}} OpenedDocument
 */

/**
 * One entry of a correspondence table; `category` is the category's French label.
 * @typedef {{pseudonym: string, category: string, values: string[]}} Correspondence
 */

/**
 * The answer of a single export.
 * @typedef {{path: string, report: {zones: number, text_objects_rewritten: number,
 *   images_modified: number, annotations_removed: number, warnings: string[]},
 *   verification: {ok: boolean, checked_values: number, problems: string[]},
 *   table: Correspondence[], force: boolean}} ExportResult
 */

/**
 * One document of the export of several documents.
 * @typedef {{id: number, name: string, path: ?string, ok: boolean, message: string,
 *   table: ?string, bloque: boolean, force: boolean}} ExportItem
 */

/**
 * The table loaded for restoring, as the page sees it.
 * @typedef {{document: string, created: number, entries: number}} TableInfo
 */

/**
 * Where a restoring wrote a value: a PDF's page, a text file's line, a cell (with its sheet
 * in a workbook) or a part of an Office document; the others null.
 * @typedef {{page: ?number, line: ?number, sheet: ?string, cell: ?string, part: ?string}}
 *   RestorePlace
 */

/**
 * What restoring changed: labels replaced, labels the table lacks, labels left undrawn, and
 * the labels of several spellings written back as their longest, with their places.
 * @typedef {{replaced: number, unknown: string[], undrawn: string[], merged: {label: string,
 *   value: string, values: string[], places: RestorePlace[]}[]}} RestoreReport
 */

/**
 * One file of a folder batch; `status` is one of ok, a_relire, refuse, erreur, annule.
 * @typedef {{source: string, name: string, output: ?string, status: string,
 *   message: string, detections: number, treated: number, warnings: string[]}} Item
 */

/**
 * The host event after each file of a batch.
 * @typedef {{index: number, total: number, item: Item}} BatchProgress
 */

/* ── Bridge: the only caller of the host ─────────────────────────────────────────────── */

/**
 * Calls a host command: resolves with its JSON answer, rejects with its French message. An
 * opening may hand `early` its document's first screen before the whole answer.
 */
function invoke(name, args = {}, early = undefined) {
  return zephane.invoke(name, args, early);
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

/** The native save dialog: the chosen path, or null when cancelled. */
function saveDialog(options) {
  return zephane.dialog.save(options);
}

/** The native message dialog. */
function messageDialog(message, options) {
  return zephane.dialog.message(message, options);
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
const RESTORE_EXT = Object.freeze([
  'pdf',
  'docx',
  'docm',
  'xlsx',
  'xlsm',
  'pptx',
  'pptm',
  'txt',
  'csv',
  'tsv',
  'md',
]);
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

// Made once: a number formatter takes longer to make than a sheet's first rows to draw.
const FRENCH_DIGITS = new Intl.NumberFormat('fr-FR');
/** A count as French writes it: its digits grouped by three, « 139 997 » (U+202F between). */
const frenchNumber = (n) => FRENCH_DIGITS.format(n);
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

// Kept on the detection itself, where each tick count finds it fastest; a symbol, so that
// no copy of the detection sent to the host carries it.
const SIGNATURE = Symbol('signature');

/**
 * A detection's signature: its place, which stays the same across re-analyses.
 * @param {Detection} d
 */
function sig(d) {
  let signature = d[SIGNATURE];
  if (signature === undefined) {
    const place = `${d.page}:${d.block ?? ''}:${d.char_start}:${d.char_end}`;
    signature = d.cell == null ? place : `${place}:${d.cell}`;
    d[SIGNATURE] = signature;
  }
  return signature;
}

/**
 * Whether a detection is ticked, after the user's overrides.
 * @param {Detection} d
 */
function isOn(d, overrides = state.overrides) {
  if (overrides.size === 0) return Boolean(d.enabled);
  const override = overrides.get(sig(d));
  return override === undefined ? Boolean(d.enabled) : override;
}

/* Ticked counts */

// The lists whose ticked count the page shows, each counted once for a tab's ticks: the whole
// analysis, the review panel's groups and their entities, the sheets. Each detection knows the
// lists it is counted in, so that a tick changed changes their counts at once, where counting
// 140,000 detections again at every click took longer than the click's frame.
const COUNTED_IN = Symbol('counted in');
const countedLists = new WeakSet();
// The group (its list of detections) of each entity's list.
const entityGroups = new WeakMap();
// For each tab's overrides: the ticked count of each list, and of entities of each group.
const tickCounts = new WeakMap();

/** Adds a detection to a list whose ticked count is kept. */
function pushCounted(list, d) {
  list.push(d);
  countedLists.add(list);
  (d[COUNTED_IN] ??= []).push(list);
}

function countsOf(overrides) {
  let counts = tickCounts.get(overrides);
  if (!counts) {
    counts = { lists: new WeakMap(), entities: new WeakMap() };
    tickCounts.set(overrides, counts);
  }
  return counts;
}

/** How many detections of a list are ticked after `overrides`. */
function tickedIn(list, overrides = state.overrides) {
  const counted = () => {
    let n = 0;
    for (const d of list) if (isOn(d, overrides)) n++;
    return n;
  };
  if (!countedLists.has(list)) return counted();
  const { lists } = countsOf(overrides);
  let n = lists.get(list);
  if (n === undefined) {
    n = counted();
    lists.set(list, n);
  }
  return n;
}

/** How many entities of a group of the review panel have a ticked detection. */
function tickedEntities(group, overrides = state.overrides) {
  const { entities } = countsOf(overrides);
  let n = entities.get(group.detections);
  if (n === undefined) {
    n = group.entities.filter(([, list]) => tickedIn(list, overrides) > 0).length;
    entities.set(group.detections, n);
  }
  return n;
}

/**
 * Ticks a detection of the shown tab, or unticks it, or with `on` null gives it back its own
 * tick, and changes the counts it is part of.
 */
function setTick(d, on) {
  const overrides = state.overrides;
  const before = isOn(d);
  if (on === null) overrides.delete(sig(d));
  else overrides.set(sig(d), on);
  if (isOn(d) === before) return;
  const counts = tickCounts.get(overrides);
  if (!counts) return;
  const step = before ? -1 : 1;
  for (const list of d[COUNTED_IN] ?? []) {
    const n = counts.lists.get(list);
    if (n === undefined) continue;
    counts.lists.set(list, n + step);
    const group = entityGroups.get(list);
    const entities = group && counts.entities.get(group);
    // An entity counts in its group while one of its detections is ticked.
    if (entities !== undefined && (n === 0 || n + step === 0)) {
      counts.entities.set(group, entities + step);
    }
  }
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

/** Whether a document is a text or CSV file: its text alone, no picture, no hidden data. */
function isPlainText(analysis = state.analysis) {
  return ['csv', 'texte'].includes(analysis?.format);
}

/**
 * Why a detection is uncertain, or '' for a sure one.
 * @param {Detection} d
 */
function doubtWhy(d) {
  if (d.category === 'manuel' || d.category === 'zone') return '';
  const verdict = reasonDoubt(d.reason);
  if (verdict !== null) return verdict;
  return charCount(clean(d.text).replace(/\s/g, '')) <= 4 ? 'numéro court' : '';
}

const reasonDoubts = new Map();

/**
 * What a reason alone says of a detection's doubt, or null when its text decides: asked of
 * every detection at each opening, so found once per reason.
 */
function reasonDoubt(reason) {
  let verdict = reasonDoubts.get(reason);
  if (verdict !== undefined) return verdict;
  if (reason.startsWith('Ajouté par vous')) verdict = '';
  else if (reason.includes('à vérifier')) verdict = 'clé de contrôle fausse';
  else if (DOUBT_REASONS.includes(reason)) verdict = 'deviné sans civilité ni libellé';
  else if (reason.toLowerCase() === 'numéro annoncé par « n° »') verdict = null;
  else verdict = '';
  reasonDoubts.set(reason, verdict);
  return verdict;
}

/* ── Page elements ───────────────────────────────────────────────────────────────────── */

const indexes = new WeakMap();

/**
 * What every redraw reads of an analysis, found once per analysis object: detections by id,
 * by block and by page, the cells chosen whole, blocks by index, the cells that show each
 * block, whether any detection is doubtful. A sheet of 20,000 rows is redrawn at each
 * click: none of this may walk the whole analysis again.
 */
function indexOf(analysis) {
  let index = indexes.get(analysis);
  if (index) return index;
  index = newIndex();
  for (const step of indexSteps(analysis, index)) step.run(0, step.count);
  indexes.set(analysis, index);
  return index;
}

/**
 * Finds what indexOf finds of a long analysis a slice at a time, a frame drawn between two,
 * then its groups of detections, what its sheets count, and how many of each are ticked
 * after `overrides`: the page keeps drawing while a large document opens.
 */
async function prepareAnalysis(analysis, overrides) {
  const work = slicedWork();
  if (!indexes.has(analysis)) {
    const index = newIndex();
    for (const step of indexSteps(analysis, index)) await work(step.count, step.run);
    indexes.set(analysis, index);
  }
  await prepareGroups(analysis, work);
  // What the sheet tabs count, a sheet at a time.
  if (['xlsx', 'csv'].includes(analysis.format)) {
    for (const sheet of analysis.sheets.keys()) {
      const walk = sheetDetectionsWalk(sheet, analysis);
      await work(walk.count, walk.run);
    }
    await work(1, () => outsideBlocks(analysis));
  }
  await countTicks(analysis, overrides, work);
}

/** Counts the ticked detections of an analysis's counted lists with `work`, a list at a time. */
async function countTicks(analysis, overrides, work) {
  const { lists } = countsOf(overrides);
  const count = async (list) => {
    if (lists.has(list)) return;
    let n = 0;
    await work(list.length, (from, to) => {
      for (const d of list.slice(from, to)) if (isOn(d, overrides)) n++;
    });
    lists.set(list, n);
  };
  await count(analysis.detections);
  for (const group of groupsOf(analysis).values()) {
    await count(group.detections);
    await work(group.entities.length, (from, to) => {
      for (const [, list] of group.entities.slice(from, to)) tickedIn(list, overrides);
    });
    tickedEntities(group, overrides);
  }
  for (const sheet of indexOf(analysis).sheetDetections.values()) await count(sheet);
}

function newIndex() {
  return {
    byId: new Map(),
    byBlock: new Map(),
    byPage: new Map(),
    blocks: new Map(),
    cellsOfBlock: new Map(),
    nameBlocks: [],
    wholeCells: [],
    doubtful: false,
    groups: null,
    sheetDetections: new Map(),
    outside: null,
    grids: new WeakMap(),
  };
}

/** The walks that fill an index, each over `count` items, `run(from, to)` a part of it. */
function indexSteps(analysis, index) {
  const cells = (analysis.sheets ?? []).flatMap((view, sheet) =>
    view.cells.length > 0 ? [{ sheet, cells: view.cells }] : [],
  );
  return [
    {
      count: analysis.detections.length,
      run: (from, to) => {
        countedLists.add(analysis.detections);
        for (const d of analysis.detections.slice(from, to)) {
          // Its signature is made here, a slice at a time, rather than at the first click.
          sig(d);
          (d[COUNTED_IN] ??= []).push(analysis.detections);
          index.byId.set(d.id, d);
          listIn(index.byPage, d.page).push(d);
          if (!index.doubtful && doubtWhy(d) !== '') index.doubtful = true;
          if (d.cell != null) index.wholeCells.push(d);
          else if (d.block != null) listIn(index.byBlock, d.block).push(d);
        }
      },
    },
    {
      count: analysis.blocks.length,
      run: (from, to) => {
        for (const block of analysis.blocks.slice(from, to)) {
          index.blocks.set(block.index, block);
          if (block.label === SHEET_NAMES) index.nameBlocks.push(block);
        }
      },
    },
    ...cells.map(({ sheet, cells: list }) => ({
      count: list.length,
      run: (from, to) => {
        for (const cell of list.slice(from, to)) {
          if (cell.block != null) listIn(index.cellsOfBlock, cell.block).push({ sheet, cell });
        }
      },
    })),
  ];
}

// The longest a slice of work runs while a document opens, and the items it takes at a time:
// a frame comes every few hundredths of a second, whatever the document's size.
const SLICE_MS = 30;
const SLICE_ITEMS = 1000;

/**
 * Work done a slice at a time: `work(count, run)` runs `run(from, to)` over `count` items,
 * drawing a frame whenever SLICE_MS have passed since the last one, across the calls.
 */
function slicedWork() {
  let start = performance.now();
  return async (count, run) => {
    for (let from = 0; from < count; ) {
      if (performance.now() - start >= SLICE_MS) {
        await nextFrame();
        start = performance.now();
      }
      const to = Math.min(count, from + SLICE_ITEMS);
      run(from, to);
      from = to;
    }
  };
}

/** Resolves once the next frame has been drawn. */
function nextFrame() {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

/** The list a map holds under `key`, a new empty one the first time. */
function listIn(map, key) {
  let list = map.get(key);
  if (list === undefined) {
    list = [];
    map.set(key, list);
  }
  return list;
}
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

/* ── Redraw and re-search ────────────────────────────────────────────────────────────── */

/**
 * The one redraw after any change of the ticks, the mode or the analysis. A change of the
 * ticks alone redraws the marks in place: the view around them stays as it is.
 */
function renderAll({ ticks = false } = {}) {
  if (!state.doc) return;
  labelPseudonyms();
  renderPanel({ ticks });
  if (ticks) refreshMarks();
  else renderZones();
  renderThumbs();
}

/** The labels the marks and the list show, which only the pseudonymising mode shows. */
function labelPseudonyms() {
  if (state.mode === 'pseudonymiser') computePseudonyms();
  $('btnTable').hidden = state.mode !== 'pseudonymiser';
}

/**
 * What shows beside the document: the side panel and the tab bar. After a change of the
 * ticks alone, only what counts or lists the ticks.
 */
function renderPanel({ ticks = false } = {}) {
  const whole = !shownTab()?.partial;
  // Before the rest of an opening's answer, the counts and the list stay empty.
  if (whole) renderSummary();
  else $('summary').replaceChildren();
  if (!ticks) {
    renderReliability();
    renderChips();
    renderWarnings();
  }
  if (whole) renderGroups();
  else $('groups').replaceChildren();
  if (!ticks) renderDocBlock();
  if (state.tabs.length === 0) return;
  if (ticks) renderShownTabCount();
  else renderTabs();
}

/** The shown tab's count of ticks: of the tab bar, what a change of the ticks changes. */
function renderShownTabCount() {
  const count = $('tabStrip').querySelector('.tab.active .count');
  const tab = shownTab();
  if (!count || !tab) {
    renderTabs();
    return;
  }
  const text = tab.partial ? '' : frenchNumber(tickedCount(tab));
  if (count.textContent !== text) count.textContent = text;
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

