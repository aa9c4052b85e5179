'use strict';
// Folder batch: the batch window, its list and destination, the run under lot-progression
// and its result.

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
        el('span', { className: 'batch-count', text: `${frenchNumber(n)} document(s)` }),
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
        label: `Traiter ${frenchNumber(n)} document(s)`,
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
  const count = el('p', { className: 'batch-count', text: `0 / ${frenchNumber(total)}` });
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
    count.textContent = `${frenchNumber(index + 1)} / ${frenchNumber(total)}`;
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

/**
 * The result window: the counts, each file's outcome, the table and the report.
 * @param {{items: Item[], table: Correspondence[]}} s
 */
function batchResult(s, mode, dest = batch.dest) {
  const counted = (...statuses) => s.items.filter((item) => statuses.includes(item.status)).length;
  const done = counted('ok', 'a_relire');
  const reread = counted('a_relire');
  const failed = counted('refuse', 'erreur');
  const stopped = counted('annule');
  const badges = el(
    'div',
    { className: 'batch-row' },
    badge(true, `${frenchNumber(done)} produit(s) et vérifié(s)`),
  );
  if (reread > 0) {
    const text = `${frenchNumber(reread)} lu(s) par OCR, à relire`;
    badges.append(el('span', { className: 'badge warn', text }));
  }
  if (failed > 0) badges.append(badge(false, `${frenchNumber(failed)} non produit(s)`));
  if (stopped > 0) {
    badges.append(el('span', { className: 'badge', text: `${frenchNumber(stopped)} annulé(s)` }));
  }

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
          `Une table de correspondance commune aux ${frenchNumber(done)} document(s) a été préparée ` +
          `(${frenchNumber(s.table.length)} pseudonyme(s)). Enregistrez-la chiffrée pour pouvoir restaurer ` +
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
        run: () => saveTableFrom(saveEncryptedTable, stem, () => batchResult(s, mode, dest)),
      },
    );
  } else {
    actions.push({ label: 'Fermer', primary: true });
  }
  modal(content, actions, { wide: true });
}
