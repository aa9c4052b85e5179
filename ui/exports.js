'use strict';
// Export dialogs: the table options, the forcing question, the single export, the export of
// several documents and their results.

/* ── Export dialogs ──────────────────────────────────────────────────────────────────── */

const EXPORT_BLOQUE = 'Export annulé : la vérification a trouvé des données encore présentes.';
/** How a problem of the check's second reading of a page ends: what the analysis missed. */
const UNTREATED = 'une seconde lecture de la page le trouve.';
const ITEM_BLOQUE = 'Non écrit : la vérification a trouvé des données encore présentes.';
/** The question before an export with nothing ticked: a text or CSV file has no hidden data. */
const NOTHING_TICKED = Object.freeze({
  file: "Aucune information n'est cochée. Créer quand même un nouveau fichier, sans les informations cachées du fichier (auteur, commentaires…) ?",
  text: "Aucune information n'est cochée. Créer quand même un nouveau fichier, qui reprendra le texte tel quel ?",
});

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
      : `Dans ${frenchNumber(n)} document${n > 1 ? 's' : ''}, les informations vont être remplacées par des étiquettes.`;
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

/**
 * The forcing question: 'forcer' to export anyway, 'retour' to go back to the document, and
 * with `canAdd`, 'ajouter' to add what the analysis missed and export again.
 */
function confirmForce(problems, docs = 1, canAdd = false) {
  return new Promise((resolve) => {
    const several = docs > 1;
    const content = [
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
    ];
    if (canAdd) {
      content.push(
        el(
          'p',
          {},
          "Une seconde lecture des pages a trouvé des données que l'analyse n'avait pas relevées. ",
          el('b', { text: 'Ajouter et exporter' }),
          " les ajoute aux données traitées et refait l'export.",
        ),
      );
    }
    content.push(
      el(
        'p',
        {},
        'Par sécurité, ' +
          (several ? "ces fichiers n'ont pas été créés" : "le fichier n'a pas été créé") +
          '. Vous pouvez revenir au document pour compléter la sélection, ou exporter quand même : ',
        el('b', { text: 'ces informations resteront lisibles' }),
        ' dans le nouveau fichier.',
      ),
    );
    const actions = [
      { label: 'Revenir au document', primary: !canAdd, run: () => resolve('retour') },
    ];
    if (canAdd) {
      actions.push({
        label: 'Ajouter et exporter',
        primary: true,
        run: () => resolve('ajouter'),
      });
    }
    actions.push({ label: 'Exporter quand même', danger: true, run: () => resolve('forcer') });
    modal(content, actions).then(() => resolve('retour'));
  });
}

/**
 * Adds to the shown document what the check found and the analysis missed, ticked: the
 * ids to export then, or null when it cannot be done.
 */
async function addUntreated() {
  busy('Ajout des données trouvées…');
  try {
    const [analysis, ids] = await invoke('ajouter_non_traites');
    setAnalysis(analysis);
    openGroupsOf(detectionsOf(analysis, ids));
    return tickedIds(findTab(state.active));
  } catch (message) {
    busy();
    errorModal('Ajout impossible', message);
    return null;
  }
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
  // Only the whole analysis of an opening says what to treat.
  if (!state.doc || openingUnderWay()) return;
  const mode = state.mode;
  const kind = isImage() ? 'image' : isPdf() ? 'pdf' : isPlainText() ? 'text' : 'office';
  const ids = tickedIds(findTab(state.active));
  const ask = { title: 'Zephane', kind: 'warning', okLabel: 'Exporter', cancelLabel: 'Annuler' };
  const question = kind === 'text' ? NOTHING_TICKED.text : NOTHING_TICKED.file;
  if (ids.length === 0 && !(await askDialog(question, ask))) return;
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

  const verifying =
    mode === 'masquer' ? 'Masquage et vérification…' : 'Pseudonymisation et vérification…';
  busy(verifying);
  try {
    let answer;
    let exported = ids;
    let forcer = false;
    while (!answer) {
      try {
        // The progress shows before the call, whose ids take a while to cross.
        await nextFrame();
        answer = await invoke('exporter', { ids: exported, mode, destination, forcer });
      } catch (message) {
        busy();
        if (forcer || !String(message).startsWith(EXPORT_BLOQUE)) {
          errorModal('Export non réalisé', message);
          return;
        }
        const problems = problemLines(String(message).slice(EXPORT_BLOQUE.length));
        const canAdd = kind === 'pdf' && problems.some((line) => line.endsWith(UNTREATED));
        const choice = await confirmForce(problems, 1, canAdd);
        if (choice === 'retour') return;
        if (choice === 'forcer') {
          forcer = true;
          busy('Création du fichier…');
        } else {
          exported = await addUntreated();
          if (!exported) return;
          busy(verifying);
        }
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
  text: "Un fichier texte ou CSV ne contient que son texte : il n'a pas d'informations cachées à effacer.",
});

/**
 * The correspondences of an export: label, category, the real values one per line, and the
 * note on labels of several spellings when there are any.
 * @param {Correspondence[]} table
 */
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
      el(
        'td',
        {},
        el('b', { text: entry.pseudonym }),
        ...(severalSpellings(entry.values) ? [spellingsTag(entry.values)] : []),
      ),
      el('td', { text: entry.category }),
      el('td', {}, ...entry.values.map((value) => el('div', { text: squeezeSpaces(value) }))),
    ),
  );
  const wrap = el(
    'div',
    { className: 'corr-wrap' },
    el('table', { className: 'corr' }, el('thead', {}, head), el('tbody', {}, ...rows)),
  );
  return table.some((entry) => severalSpellings(entry.values)) ? [wrap, spellingsNote()] : [wrap];
}

/**
 * The result of a single export; `saved` says how its table was saved, when it had one.
 * @param {ExportResult} answer
 */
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
    // The values searched for, each once, where the line below counts the places treated.
    content.push(
      el(
        'p',
        {},
        badge(true, 'Vérifié'),
        ` Aucune des ${frenchNumber(answer.verification.checked_values)} informations différentes n'apparaît dans le nouveau fichier.`,
      ),
    );
  }
  const { report } = answer;
  const extras = [];
  if (report.images_modified > 0)
    extras.push(`${frenchNumber(report.images_modified)} image(s) modifiée(s)`);
  if (report.annotations_removed > 0)
    extras.push(`${frenchNumber(report.annotations_removed)} commentaire(s) supprimé(s)`);
  content.push(
    el(
      'p',
      { className: 'result-line' },
      el('b', { text: baseName(answer.path) }),
      ` — ${frenchNumber(report.zones)} passage(s) ${mode === 'masquer' ? 'caché(s)' : 'remplacé(s)'}` +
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
  content.push(...correspondenceTable(answer.table));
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
  const again = () => showResult(answer, saved, { mode, kind });
  modal(content, [
    {
      label: 'Enregistrer avec mot de passe…',
      primary: true,
      stay: true,
      run: () => saveTableFrom(saveEncryptedTable, stem, again),
    },
    {
      label: 'Sans mot de passe (CSV)…',
      stay: true,
      run: () => saveTableFrom(saveCsvTable, stem, again),
    },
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
          text:
            `${frenchNumber(tickedCount(tab))} information(s)` +
            (status === 'check' ? ' · à vérifier' : ''),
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
        main.textContent = n > 0 ? `Continuer avec ${frenchNumber(n)} document${n > 1 ? 's' : ''}` : 'Continuer';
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
          ` (${frenchNumber(state.tabs.length)})`,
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
  if (state.tabs.length === 0 || openingUnderWay()) return;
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
    `Création et vérification de ${frenchNumber(choix.length)} documents…`,
  );
}

/** Calls exporter_tous with a request and shows its answer. */
async function runLot(request, busyText) {
  const answer = await busyInvoke(busyText, 'exporter_tous', request, 'Export non réalisé');
  if (answer) showLotResult(answer.value, request);
}

/**
 * One line of the result of several documents.
 * @param {ExportItem} item
 */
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

/**
 * The result of several documents, with the request it answers.
 * @param {ExportItem[]} items
 */
function showLotResult(items, request) {
  const ok = items.filter((item) => item.ok).length;
  const forced = items.filter((item) => item.force).length;
  const failed = items.length - ok;
  const counts = [badge(true, `${frenchNumber(ok - forced)} créé(s) et vérifié(s)`)];
  if (forced > 0) {
    counts.push(' ', badge(false, `${frenchNumber(forced)} créé(s) sans vérification`));
  }
  if (failed > 0) counts.push(' ', badge(false, `${frenchNumber(failed)} non créé(s)`));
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
      run: () => saveTableFrom(saveEncryptedTable, stem, () => showLotResult(items, request)),
    });
  }
  const blocked = items.filter((item) => item.bloque);
  if (blocked.length > 0) {
    actions.push({
      label:
        blocked.length === 1
          ? 'Exporter quand même le document bloqué…'
          : `Exporter quand même les ${frenchNumber(blocked.length)} documents bloqués…`,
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
  if ((await confirmForce(problems, blocked.length)) !== 'forcer') {
    closeModal();
    return;
  }
  const ids = blocked.map((item) => item.id);
  const forced = {
    ...request,
    choix: request.choix.filter((choice) => ids.includes(choice.id)),
    forcer: true,
  };
  await runLot(forced, `Création de ${frenchNumber(blocked.length)} document(s)…`);
}
