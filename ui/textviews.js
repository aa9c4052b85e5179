'use strict';
// Text and sheet views of Office and text documents inside #pages: blocks, sheets, rows read
// through the host, the row filter; offers bindTextView.

/* ── Text and sheet views ────────────────────────────────────────────────────────────── */

const SHEET_NAMES = 'Noms des onglets';
const PAGE_ROWS = 1000;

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

/**
 * The first cell, in sheet order, that shows a block (and the detection, for a CSV part).
 * @param {Detection} [d]
 * @returns {?{sheet: number, row: number, col: number}}
 */
function cellOfBlock(block, d) {
  const shown = indexOf(state.analysis).cellsOfBlock.get(block) ?? [];
  const found = shown.find(({ cell }) => !d || inCellPart(d, cell));
  return found ? { sheet: found.sheet, row: found.cell.row, col: found.cell.col } : null;
}

/** The detections of each block, those chosen as whole cells left out, in analysis order. */
function detectionsByBlock() {
  return indexOf(state.analysis).byBlock;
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
  return redrawable(element, d, () => highlight(d, text));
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

/** Forgets the rows read for a closed tab. */
function forgetRowReads(id) {
  for (const key of rowReads.keys()) if (key.startsWith(`${id}:`)) rowReads.delete(key);
}

/** What a sheet shows while a page of its rows is read. */
function readingRowsText(first, last) {
  return `Lecture des lignes ${frenchNumber(first)} à ${frenchNumber(last)}…`;
}

/**
 * Reads a page of rows once; resolves whether they came. The view is drawn again when they
 * come only if it shows that page already: the pager keeps the rows shown until then.
 */
function readRows(tab, sheet, page, first, last) {
  const key = `${tab.id}:${sheet}:${page}`;
  if (rowReads.has(key)) return rowReads.get(key);
  const reading = invoke('cellules_onglet', { onglet: sheet, debut: first, fin: last }).then(
    (cells) => {
      tab.pageCells.set(`${sheet}:${page}`, cells);
      if (tab.id === state.active && shownPage(tab, sheet) === page) renderText();
      return true;
    },
    (message) => {
      rowReads.delete(key);
      errorModal('Lecture impossible', message);
      return false;
    },
  );
  rowReads.set(key, reading);
  return reading;
}

/** The page of rows a tab shows of a sheet, or null when another sheet shows. */
function shownPage(tab, sheet) {
  return (tab.sheet ?? 0) === sheet ? (tab.sheetPage.get(sheet) ?? 0) : null;
}

/** The header row of a sheet: its first row with a cell (row 1 when it has none). */
function headerRowOf(view) {
  return view.cells.length > 0 ? Math.min(...view.cells.map((c) => c.row)) : 1;
}

/** The last row of a sheet, and the rows of one of its pages. */
function sheetTotal(view) {
  return Math.max(view.total_rows, view.rows);
}

function pageRows(view, page) {
  const first = page * PAGE_ROWS + 1;
  return { first, last: Math.min(sheetTotal(view), first + PAGE_ROWS - 1) };
}

/** The sheet and row of a detection among the cells read so far, or null. */
function knownPlace(tab, d) {
  if (d.cell != null) {
    const bang = d.cell.indexOf('!');
    const row = Number(d.cell.slice(bang + 1).replace(/^[A-Z]+/, ''));
    return { sheet: Number(d.cell.slice(0, bang)), row };
  }
  if (d.block == null) return null;
  const shown = cellOfBlock(d.block, d);
  if (shown) return shown;
  for (const [key, cells] of tab.pageCells) {
    const cell = cells.find((c) => c.block === d.block && inCellPart(d, c));
    if (cell) return { sheet: Number(key.split(':')[0]), row: cell.row };
  }
  // Each line of a delimited file is a row, the block of row n being n - 1.
  if (state.analysis.format === 'csv') return { sheet: 0, row: d.block + 1 };
  return null;
}

/** Whether a detection lies in cells that may be read later: the rest of a sheet. */
function inUnreadCells(d) {
  const block = d.block == null ? undefined : indexOf(state.analysis).blocks.get(d.block);
  return block !== undefined && isCellText(block);
}

/**
 * Where a workbook's detection lies past the rows read: the rest of each sheet is read at
 * once, kept as its pages of rows, and searched.
 */
async function readPlace(tab, d) {
  const shown = sheetIdx();
  const order = [...new Set([shown, ...state.analysis.sheets.keys()])];
  for (const sheet of order) {
    const view = state.analysis.sheets[sheet];
    const pages = Math.ceil(sheetTotal(view) / PAGE_ROWS);
    const missing = [];
    for (let page = 1; page < pages; page++) {
      if (!tab.pageCells.has(`${sheet}:${page}`)) missing.push(page);
    }
    if (missing.length === 0) continue;
    const from = pageRows(view, missing[0]).first;
    const cells = await invoke('cellules_onglet', {
      onglet: sheet,
      debut: from,
      fin: sheetTotal(view),
    });
    for (const page of missing) {
      const { first, last } = pageRows(view, page);
      tab.pageCells.set(`${sheet}:${page}`, cells.filter((c) => c.row >= first && c.row <= last));
    }
    const place = knownPlace(tab, d);
    if (place) return place;
  }
  return null;
}

/** Shows the sheet, the page and the row of a detection, reading its page when needed. */
async function showPlaceOf(d) {
  const tab = shownTab();
  let place = knownPlace(tab, d);
  if (!place && inUnreadCells(d)) {
    try {
      place = await readPlace(tab, d);
    } catch (message) {
      errorModal('Lecture impossible', message);
      return;
    }
  }
  if (!place || tab.id !== state.active) return;
  const view = state.analysis.sheets[place.sheet];
  const shownPage = tab.sheetPage.get(place.sheet) ?? 0;
  // The header row shows on every page.
  const page =
    place.row === headerRowOf(view) ? shownPage : Math.floor((place.row - 1) / PAGE_ROWS);
  if (place.sheet !== sheetIdx() || page !== shownPage) {
    setSheet(place.sheet);
    tab.sheetPage.set(place.sheet, page);
    renderText();
    if (page > 0 && !tab.pageCells.has(`${place.sheet}:${page}`)) {
      const { first, last } = pageRows(view, page);
      await readRows(tab, place.sheet, page, first, last);
    }
  }
  drawRowsThrough(place.row);
}

/** The n-th block labelled with the sheets' names is the n-th sheet's name. */
function nameBlock(sheet) {
  return indexOf(state.analysis).nameBlocks[sheet];
}

/** A sheet's name as the tab shows it: in the preview, masked when its name is treated. */
function sheetShownName(sheet) {
  const view = state.analysis.sheets[sheet];
  const block = nameBlock(sheet);
  if (state.view !== 'apercu' || !block) return view.name;
  const ticked = (indexOf(state.analysis).byBlock.get(block.index) ?? []).filter((d) => isOn(d));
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

/**
 * What the grid of one sheet needs: the cells shown and the ranks of rows and columns, the
 * cells by place and their marks. Found once per analysis and page of cells: a sheet is
 * drawn again at each change of the view, and a page holds thousands of cells.
 */
function sheetGrid(tab, index) {
  const sheet = state.analysis.sheets[index];
  const headerRow = headerRowOf(sheet);
  const total = sheetTotal(sheet);
  const page = tab.sheetPage.get(index) ?? 0;
  const { first, last } = pageRows(sheet, page);
  const grid = { sheet, index, headerRow, total, page, first, last };
  const read = page === 0 ? sheet.cells : tab.pageCells.get(`${index}:${page}`);
  if (!read) return { ...grid, cells: null };
  const known = indexOf(state.analysis).grids;
  let shown = known.get(read);
  if (!shown) {
    shown =
      page === 0
        ? { cells: sheet.cells, rows: sheet.rows, cols: sheet.cols }
        : {
            cells: [...sheet.cells.filter((c) => c.row === headerRow), ...read],
            rows: last,
            cols: Math.max(sheet.cols, ...read.map((c) => c.col), 1),
          };
    shown.at = new Map(shown.cells.map((cell) => [`${cell.row}:${cell.col}`, cell]));
    shown.marks = sheetMarks({ ...grid, ...shown }, detectionsByBlock());
    known.set(read, shown);
  }
  return { ...grid, ...shown };
}

/** The rows a detection lies in, and the sensitive columns, of the cells shown. */
function sheetMarks(grid, byBlock) {
  const dataRows = new Set();
  const sensitive = new Set();
  const picked = new Map();
  for (const d of indexOf(state.analysis).wholeCells) {
    if (d.cell.startsWith(`${grid.index}!`)) picked.set(d.cell.slice(d.cell.indexOf('!') + 1), d);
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
  return redrawable(element, d, () => cellHighlight(d, cell));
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
  if (!cell) return el('td');
  const picked = marks.picked.get(colName(cell.col) + cell.row);
  if (picked) return el('td', { className: 'picked' }, cellHighlight(picked, cell));
  if (cell.block == null) return el('td', { className: 'num', text: cell.text });
  const block = indexOf(state.analysis).blocks.get(cell.block);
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
  const { at } = grid;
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
  const gridRow = (row) => {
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
  };
  const body = el('tbody');
  drawRowsInSlices(body, rows, gridRow, tab, `${grid.index}:${grid.page}:${tab.rowFilter}`);
  return el('table', { className: 'grid' }, el('thead', {}, head), body);
}

// A page of 1,000 rows is drawn a slice at a time, about a screen of rows, the next slice when
// the viewer comes near the end of what is drawn: opening a sheet, turning a page or
// filtering the rows draws only what shows. Laying out a slice of forty rows took the
// window a tenth of a second.
const GRID_SLICE = 24;
let gridObserver = null;
let drawRowsThrough = () => {};

/** Stops drawing the rows of the sheet that was shown. */
function forgetSheet() {
  gridObserver?.disconnect();
  gridObserver = null;
  drawRowsThrough = () => {};
}

/** Draws the rows a slice at a time; as many as last time when the same rows are drawn again. */
function drawRowsInSlices(body, rows, gridRow, tab, key) {
  let drawn = 0;
  const more = el('tr', { className: 'more' }, el('td', { attrs: { colspan: '2' } }));
  const drawUpTo = (count) => {
    more.remove();
    const end = Math.min(rows.length, count);
    const fragment = document.createDocumentFragment();
    for (; drawn < end; drawn++) fragment.append(gridRow(rows[drawn]));
    body.append(fragment);
    tab.rowsDrawn = { key, count: drawn };
    if (drawn < rows.length) {
      body.append(more);
      gridObserver.observe(more);
    }
  };
  gridObserver?.disconnect();
  gridObserver = new IntersectionObserver(
    (entries) => {
      if (!entries.some((entry) => entry.isIntersecting)) return;
      gridObserver.unobserve(more);
      drawUpTo(drawn + GRID_SLICE);
    },
    { root: $('viewer'), rootMargin: '800px 0px' },
  );
  drawRowsThrough = (row) => {
    const at = rows.indexOf(row);
    if (at >= drawn) drawUpTo(at + GRID_SLICE);
  };
  drawUpTo(tab.rowsDrawn?.key === key ? tab.rowsDrawn.count : GRID_SLICE);
}

/**
 * The detections a sheet counts: its whole cells, and those in its cells' or name's blocks,
 * found once per analysis, as its count is shown again at each click.
 */
function sheetDetections(sheet, analysis = state.analysis) {
  const index = indexOf(analysis);
  if (!index.sheetDetections.has(sheet)) {
    const walk = sheetDetectionsWalk(sheet, analysis);
    walk.run(0, walk.count);
  }
  return index.sheetDetections.get(sheet);
}

/**
 * Finds a sheet's detections over the blocks that hold detections, `run(from, to)` a part
 * of them, for sheetDetections or a slice at a time (slicedWork).
 */
function sheetDetectionsWalk(sheet, analysis) {
  const index = indexOf(analysis);
  // Every line of a delimited file is a row of its one table, read or not, and all the cell
  // text of a workbook of one sheet is that sheet's.
  const csv = analysis.format === 'csv';
  const whole = csv || analysis.sheets.length === 1;
  const own = whole ? null : new Set(analysis.sheets[sheet].cells.map((cell) => cell.block));
  const name = index.nameBlocks[sheet]?.index;
  const counted = (block) => {
    if (block === name) return true;
    if (!whole) return own.has(block);
    const shown = index.blocks.get(block);
    return csv || (shown !== undefined && isCellText(shown));
  };
  const blocks = [...index.byBlock.keys()];
  const detections = [];
  return {
    count: blocks.length,
    run: (from, to) => {
      for (const block of blocks.slice(from, to)) {
        if (!counted(block)) continue;
        for (const d of index.byBlock.get(block)) pushCounted(detections, d);
      }
      if (to < blocks.length) return;
      const prefix = `${sheet}!`;
      for (const d of index.wholeCells) if (d.cell.startsWith(prefix)) pushCounted(detections, d);
      index.sheetDetections.set(sheet, detections);
    },
  };
}

/** Ticked detections of a sheet. */
function sheetCount(sheet) {
  return tickedIn(sheetDetections(sheet));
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
      // Counted once the rest of an opening's answer is in.
      const count = shownTab()?.partial ? 0 : sheetCount(k);
      if (count > 0) button.append(el('span', { className: 'count', text: frenchNumber(count) }));
      button.addEventListener('click', () => {
        setSheet(k);
        $('viewer').scrollTop = 0;
        renderText();
      });
      return button;
    }),
  );
}

/** Whether a block holds the text of cells: the shared strings, or a sheet's own strings. */
function isCellText(block) {
  return block.label === 'Cellules' || /^Feuille \d+$/.test(block.label);
}

/** The blocks no cell shows, found once per analysis: a sheet is drawn again at each click. */
function outsideBlocks(analysis) {
  const index = indexOf(analysis);
  if (index.outside) return index.outside;
  const shownBlocks = new Set(
    analysis.sheets.flatMap((view) => view.cells.map((cell) => cell.block)),
  );
  const paged = analysis.sheets.some((view) => view.total_rows > view.rows);
  index.outside = analysis.blocks.filter(
    (block) =>
      !shownBlocks.has(block.index) &&
      !isBlank(block.text) &&
      block.label !== 'Cellules' &&
      !(paged && isCellText(block)),
  );
  return index.outside;
}

/**
 * The blocks no cell shows, grouped under their labels. Rows past the first page are shown
 * by the pager even before they are read, not here: every line of a delimited file, and a
 * sheet's own strings while a sheet has rows past its first page.
 */
function outsideText(byBlock) {
  if (state.analysis.format === 'csv') return null;
  const blocks = outsideBlocks(state.analysis);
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
  const previous = el('button', { className: 'btn small', text: '‹ Précédentes', attrs: { type: 'button' } });
  const next = el('button', { className: 'btn small', text: 'Suivantes ›', attrs: { type: 'button' } });
  const where = el('span', { className: 'pager-text' });
  const pager = el('span', { className: 'pager' }, previous, where, next);
  const showWhere = () => {
    const turning = turningFrom(tab, grid);
    pager.classList.toggle('reading', turning !== null);
    previous.disabled = turning !== null || grid.page === 0;
    next.disabled = turning !== null || grid.last >= grid.total;
    where.textContent = turning
      ? readingRowsText(turning.first, turning.last)
      : `Lignes ${frenchNumber(grid.first)} à ${frenchNumber(grid.last)} sur ${frenchNumber(grid.total)}`;
  };
  showWhere();
  previous.addEventListener('click', () => turnPage(tab, grid, -1, showWhere));
  next.addEventListener('click', () => turnPage(tab, grid, 1, showWhere));
  bar.append(pager);
  return bar;
}

/** The page a sheet's pager is turning to from the page shown, or null. */
function turningFrom(tab, grid) {
  const turning = tab.turning;
  return turning?.sheet === grid.index && turning.from === grid.page ? turning : null;
}

/**
 * Shows the next or the previous page of rows. A page not read yet is read first, the rows
 * shown staying on screen and the pager saying what it reads: only the pager changes until
 * the new rows come.
 */
function turnPage(tab, grid, step, showWhere) {
  const page = grid.page + step;
  const show = () => {
    tab.sheetPage.set(grid.index, page);
    if (tab.id !== state.active || shownPage(tab, grid.index) !== page) return;
    // Scrolled before the new rows are put in: they are laid out in the frame that draws them.
    $('viewer').scrollTop = 0;
    renderText();
  };
  if (page === 0 || tab.pageCells.has(`${grid.index}:${page}`)) {
    show();
    return;
  }
  const { first, last } = pageRows(grid.sheet, page);
  const turning = { sheet: grid.index, from: grid.page, first, last };
  tab.turning = turning;
  showWhere();
  readRows(tab, grid.index, page, first, last).then((read) => {
    // Another turn was asked for meanwhile.
    if (tab.turning !== turning) return;
    tab.turning = null;
    // The list may have shown another page meanwhile.
    if (read && (tab.sheetPage.get(grid.index) ?? 0) === grid.page) show();
    else if (!read && tab.id === state.active) renderText();
  });
}

function renderSheet(frame) {
  const tab = shownTab();
  const index = sheetIdx();
  const grid = sheetGrid(tab, index);
  if (grid.cells === null) {
    frame.replaceChildren(
      el('p', { className: 'empty-text', text: readingRowsText(grid.first, grid.last) }),
    );
    readRows(tab, index, grid.page, grid.first, grid.last);
    return;
  }
  const byBlock = detectionsByBlock();
  const { marks } = grid;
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
