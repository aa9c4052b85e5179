'use strict';
// Review panel: the summary (#summary), the category chips (#chips), the warnings, the
// detection list (#groups), the added terms (#termForm) and the pseudonym preview; offers
// bindReviewPanel.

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

const prefixes = new WeakMap();

/** The prefix of a pseudonym label: the key's upper-case head, else the category's. */
function pseudoPrefix(d) {
  let prefix = prefixes.get(d);
  if (prefix === undefined) {
    const head = d.key.split(':')[0];
    prefix = /^[A-Z_]+$/.test(head) ? head : (PSEUDO_PREFIX[d.category] ?? 'DONNEE');
    prefixes.set(d, prefix);
  }
  return prefix;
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

/**
 * A cell's place, one form in a workbook and in a CSV file: "cellule C2", then the sheet's
 * name in brackets for a workbook, "cellule C2 (Clients)".
 */
function cellPlace(ref, sheetName) {
  return sheetName == null ? `cellule ${ref}` : `cellule ${ref} (${sheetName})`;
}

/** Where a detection of an Office or text document lies. */
function blockLabel(d) {
  const sheets = isSheetView();
  const sheetName = (k) =>
    state.analysis.format === 'csv' ? null : (state.analysis.sheets[k]?.name ?? '');
  if (sheets && d.cell != null) {
    const bang = d.cell.indexOf('!');
    return cellPlace(d.cell.slice(bang + 1), sheetName(Number(d.cell.slice(0, bang))));
  }
  const block = indexOf(state.analysis).blocks.get(d.block);
  if (sheets && block) {
    if (block.label === SHEET_NAMES) return "nom d'onglet";
    const cell = cellOfBlock(block.index, d);
    if (cell) return cellPlace(colName(cell.col) + cell.row, sheetName(cell.sheet));
  }
  if (!block || block.label === '') return '';
  return partPlace(block.label);
}

/** The place a part of an Office document names: "diapo 3", "en-tête", "nom d'onglet". */
function partPlace(label) {
  if (label === SHEET_NAMES) return "nom d'onglet";
  return label
    .replace('Diapositive ', 'diapo ')
    .replace('Notes de la diapositive ', 'notes ')
    .replace('Feuille ', 'feuille ')
    .toLowerCase();
}

function placeOf(d) {
  return isPdf() ? `p. ${d.page + 1}` : blockLabel(d);
}

function toggle(d) {
  setTick(d, !isOn(d));
  renderAll({ ticks: true });
}

function setTicks(detections, on) {
  for (const d of detections) setTick(d, on);
  renderAll({ ticks: true });
}

/** Ticks them all unless all are ticked, then unticks them all. */
function flipAll(detections) {
  setTicks(detections, tickedIn(detections) < detections.length);
}

/**
 * The reliability notice: {style, bold, rest}.
 * @param {Analysis} analysis
 */
function reliability(analysis, outExt) {
  const n = analysis.ocr_pages.length;
  if (!['pdf', 'image'].includes(analysis.format)) {
    return {
      style: 'high',
      bold: 'Fiabilité : élevée',
      rest:
        `— texte lu directement dans le fichier ${FORMAT_NAME[outExt] ?? ''}.` +
        (isPlainText(analysis)
          ? ''
          : " Les images qu'il contient ne sont pas lues."),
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
      rest: `— ${frenchNumber(n)} page${s} scannée${s} lue${s} par OCR, sur cet ordinateur. Une donnée mal écrite ou peu lisible peut échapper à la lecture : relisez chaque page et tracez un cadre sur ce qui manque. Sur ces pages, l'image est noircie et le masquage ne peut pas être annulé.`,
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
    tile(frenchNumber(tickedIn(detections)), `à ${state.mode}`),
    tile(frenchNumber(detections.length), 'éléments détectés'),
    tile('●', 'Hors ligne', 'stat offline'),
  );
}

function renderReliability() {
  const notice = reliability(state.analysis, state.doc.out_ext);
  const box = $('reliability');
  box.className = notice.style;
  box.replaceChildren(el('b', { text: notice.bold }), ' ', notice.rest);
}

// The analysis's own warning about pages read by OCR, which the reliability notice says.
const OCR_WARNING = 'Page(s) lue(s) par OCR';

function renderWarnings() {
  const warnings = state.analysis.warnings.filter(
    (text) => !(state.analysis.ocr_pages.length > 0 && text.startsWith(OCR_WARNING)),
  );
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
  const ticked = tickedIn(detections);
  box.checked = ticked === detections.length;
  box.indeterminate = ticked > 0 && ticked < detections.length;
  box.addEventListener('click', (event) => {
    event.stopPropagation();
    event.preventDefault();
    flipAll(detections);
  });
  return box;
}

function entityKey(d) {
  return handMade(d) ? `id:${d.id}` : d.key;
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

/** @param {Detection} d */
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
    placeLabel(placeOf(d)),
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

function placeLabel(text) {
  return el('span', { className: 'place', text, title: text });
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
  const { open: unfolded, cursor } = listOfTab();
  const open = unfolded.has(key);
  const caret = el('button', {
    className: 'caret-btn',
    text: open ? '▾' : '▸',
    attrs: { type: 'button', 'aria-label': 'Voir les occurrences' },
  });
  caret.addEventListener('click', (event) => {
    event.stopPropagation();
    if (open) unfolded.delete(key);
    else unfolded.add(key);
    renderGroups();
  });
  const text = el(
    'div',
    { className: 'item-text' },
    el('span', { text: name }),
    el('span', { className: 'badge', text: `×${frenchNumber(occurrences.length)}` }),
  );
  const on = tickedIn(occurrences) > 0;
  if (state.mode === 'pseudonymiser' && on) {
    text.append(el('span', { className: 'pseudo', text: ` → ${state.pseudo.get(first.key) ?? ''}` }));
  }
  if (doubt) text.append(doubtTag(first));
  else if (occurrences.some((d) => d.ocr)) text.append(ocrTag());
  const row = el(
    'div',
    {
      className: `item entity${on ? '' : ' off'}`,
      title:
        `${frenchNumber(occurrences.length)} occurrences : ${[...new Set(texts)].join(' · ')}\n` +
        "Cliquer pour passer de l'une à l'autre dans le document.",
    },
    caret,
    tickBox(occurrences),
    text,
    placeLabel(isPdf() ? pagesText(occurrences) : ''),
  );
  if (doubt || fromUser(first)) row.append(categoryButton(occurrences));
  row.addEventListener('click', () => {
    const i = cursor.get(key) ?? 0;
    focusDetection(occurrences[i % occurrences.length]);
    cursor.set(key, i + 1);
  });
  const rows = [row];
  if (open) rows.push(...occurrences.map((d) => itemRow(d, true, doubt)));
  return rows;
}

// An unfolded group shows its entities a slice at a time, the next slice when the end of the
// list comes near: a group of 20,000 addresses would take seconds to draw whole.
const GROUP_SLICE = 200;
let sliceObserver = null;

/**
 * What the shown tab's list keeps as the user works in it: the entities unfolded, the
 * occurrence each entity's row last went to, and how many entities each group shows.
 */
function listOfTab() {
  return shownTab().list;
}

/** The groups of an analysis, each with its entities: they change only with the analysis. */
function groupsOf(analysis) {
  const index = indexOf(analysis);
  if (!index.groups) {
    const grouping = groupingOf(analysis);
    for (const pass of grouping.passes) pass(0, analysis.detections.length);
    index.groups = grouping.groups();
  }
  return index.groups;
}

/** Finds the groups of a long analysis with `work`, a slice at a time (slicedWork). */
async function prepareGroups(analysis, work) {
  const index = indexOf(analysis);
  if (index.groups) return;
  const grouping = groupingOf(analysis);
  for (const pass of grouping.passes) await work(analysis.detections.length, pass);
  index.groups = grouping.groups();
}

/**
 * The two walks over the detections that group them, each `pass(from, to)` over a part of
 * them: the entities found for sure, then each detection in its group and its entity. Then
 * `groups()` gives the groups in the categories' order.
 */
function groupingOf(analysis) {
  const { detections } = analysis;
  const sure = new Set();
  const byGroup = new Map();
  const sureOnes = (from, to) => {
    for (const d of detections.slice(from, to)) if (doubtWhy(d) === '') sure.add(d.key);
  };
  const grouped = (from, to) => {
    for (const d of detections.slice(from, to)) {
      const key = doubtWhy(d) !== '' && !sure.has(d.key) ? 'doute' : d.category;
      let group = byGroup.get(key);
      if (!group) {
        group = { detections: [], entities: new Map() };
        byGroup.set(key, group);
      }
      pushCounted(group.detections, d);
      const name = entityKey(d);
      let entity = group.entities.get(name);
      if (!entity) {
        entity = [];
        group.entities.set(name, entity);
        entityGroups.set(entity, group.detections);
      }
      pushCounted(entity, d);
    }
  };
  const groups = () => {
    sureKeys.set(analysis, sure);
    const ordered = new Map();
    for (const key of CATEGORY_ORDER) {
      const group = byGroup.get(key);
      if (group) ordered.set(key, { detections: group.detections, entities: [...group.entities] });
    }
    return ordered;
  };
  return { passes: [sureOnes, grouped], groups };
}

function entityRows([entity, occurrences], doubt) {
  return occurrences.length === 1
    ? [itemRow(occurrences[0], false, doubt)]
    : entityRow(entity, occurrences, doubt);
}

/** Appends the group's next slice of entities to its body, with a mark to watch for more. */
function appendSlice(body, key, group, count) {
  body.querySelector('.more')?.remove();
  // An entity with its occurrences unfolded takes several rows: count entities, not rows.
  const from = Number(body.dataset.entities);
  const to = Math.min(group.entities.length, count);
  const doubt = key === 'doute';
  for (const entity of group.entities.slice(from, to)) body.append(...entityRows(entity, doubt));
  body.dataset.entities = String(to);
  if (to >= group.entities.length) return;
  const more = el('div', { className: 'more' });
  body.append(more);
  sliceObserver.observe(more);
}

function fillBody(body, key, group) {
  body.replaceChildren();
  body.dataset.entities = '0';
  appendSlice(body, key, group, listOfTab().shown.get(key) ?? GROUP_SLICE);
}

function watchSlices() {
  sliceObserver?.disconnect();
  sliceObserver = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        sliceObserver.unobserve(entry.target);
        const body = entry.target.parentElement;
        const key = body?.parentElement?.dataset.group;
        const group = key && groupsOf(state.analysis).get(key);
        if (!group) continue;
        const count = Number(body.dataset.entities) + GROUP_SLICE;
        listOfTab().shown.set(key, count);
        entry.target.remove();
        appendSlice(body, key, group, count);
      }
    },
    { root: $('sidebar'), rootMargin: '400px 0px' },
  );
}

function groupElement(key, group) {
  const { detections, entities } = group;
  const ticked = tickedEntities(group);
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
      text: `${frenchNumber(ticked)}/${frenchNumber(entities.length)}`,
      title: `${frenchNumber(entities.length)} élément(s) différent(s), ${frenchNumber(detections.length)} occurrence(s) dans le document`,
    }),
  );
  const body = el('div', { className: 'group-body' });
  if (!state.closed.has(key)) fillBody(body, key, group);
  const element = el('div', {
    className: state.closed.has(key) ? 'group closed' : 'group',
    attrs: { 'data-group': key },
  });
  paint(element, key);
  element.append(head, body);
  head.addEventListener('click', () => {
    if (state.closed.has(key)) state.closed.delete(key);
    else state.closed.add(key);
    const closed = state.closed.has(key);
    if (!closed && body.dataset.entities === undefined) fillBody(body, key, group);
    element.classList.toggle('closed', closed);
  });
  return element;
}

/** Empties the list and the counts of the document that was shown. */
function forgetList() {
  sliceObserver?.disconnect();
  sliceObserver = null;
  for (const id of ['summary', 'groups', 'chips', 'warnings']) $(id).replaceChildren();
}

/** Unfolds the groups of new selections, so that the user sees where they went. */
function openGroupsOf(detections) {
  for (const d of detections) state.closed.delete(isDoubt(d) ? 'doute' : d.category);
  renderGroups();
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
  watchSlices();
  $('groups').replaceChildren(
    ...[...groupsOf(state.analysis)].map(([key, group]) => groupElement(key, group)),
  );
}

/** Brings a detection's mark or highlight into view and flashes it. */
async function focusDetection(d) {
  if (isSheetView()) await showPlaceOf(d);
  else if (isPdf()) drawPageMarks(d.page);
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
      setTick(d, d.category === 'date' ? isOn(d) : !isDoubt(d));
    }
    renderAll({ ticks: true });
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
