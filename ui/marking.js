'use strict';
// Manual marking: text selections, drawn frames, the category chooser and the cell menu on
// the shown document; offers bindManualMarking and bindCellSelection.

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
  for (const d of found()) setTick(d, null);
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
  toast(`${catName(cat)} : « ${texts.join(' … ')} » — ${frenchNumber(found().length)} occurrence(s) dans le document.`);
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
    openGroupsOf(detectionsOf(analysis, ids));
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

/** Forgets the words read for a closed document. */
function forgetWords(id) {
  for (const key of WORDS.keys()) if (key.startsWith(`${id}:`)) WORDS.delete(key);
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
    openGroupsOf(added);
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
      n > 0 ? `${frenchNumber(n)} cellule${n > 1 ? 's' : ''} avec du contenu` : 'aucun contenu',
    ),
  ];
  const byCategory = (key, name) => {
    close();
    sendCells(range.sheet, refs, key, null, () => {
      const done = state.mode === 'masquer' ? 'masquée(s)' : 'pseudonymisée(s)';
      return `${frenchNumber(n)} cellule(s) ${done} : ${name}.`;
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
            `${frenchNumber(ids.length)} cellule(s) généralisée(s) : ${name.toLowerCase()}.` +
            (m !== 0 ? ` ${frenchNumber(m)} laissée(s) telle(s) quelle(s) : format non reconnu.` : '') +
            ' La généralisation ne figure pas dans la table de correspondance.'
          );
        });
      });
      nodes.push(button);
    }
  }
  if (detected.length > 0) {
    const allOn = detected.every((d) => isOn(d));
    const button = menuButton(null, `${allOn ? 'Décocher' : 'Cocher'} les ${frenchNumber(detected.length)} donnée(s) détectée(s)`);
    button.addEventListener('click', () => {
      close();
      setTicks(detected, !allOn);
    });
    nodes.push(el('hr'), button);
  }
  if (chosen.length > 0) {
    const button = menuButton(null, `Retirer le choix de ${frenchNumber(chosen.length)} cellule(s)`);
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
    openGroupsOf(detectionsOf(analysis, ids));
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
