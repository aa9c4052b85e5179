'use strict';
// Correspondence tables and restoring: saving the table of an export, the recent tables, the
// restore window for a pasted text or a document; offers bindExportControls.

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

/** Whether a label stands for several spellings, white space aside. */
function severalSpellings(values) {
  return new Set(values.map(squeezeSpaces)).size > 1;
}

/** What a restoring writes for a label: its longest value, the last of equally long ones. */
function longestSpelling(values) {
  return values.reduce((longest, value) =>
    charCount(value) >= charCount(longest) ? value : longest,
  );
}

/** The mark of a label of several spellings in a table, saying what restoring will write. */
function spellingsTag(values) {
  return el('div', {
    className: 'tag spellings',
    text: 'plusieurs écritures',
    title: `À la restauration, cette étiquette redeviendra partout « ${squeezeSpaces(longestSpelling(values))} », la plus longue.`,
  });
}

/** Under a table whose labels stand for several spellings: what restoring does with them. */
function spellingsNote() {
  return el('p', {
    className: 'note',
    text: "Une étiquette marquée « plusieurs écritures » remplace des écritures différentes d'une même information. À la restauration, elle redevient partout la plus longue : relisez ces endroits.",
  });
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
      ` — ${frenchNumber(rows.length)} étiquette(s). Voici la table qui sera enregistrée avec le nouveau fichier. Elle suit vos choix : si vous cochez ou décochez une information, elle change.`,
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
      el(
        'td',
        {},
        el('b', { text: row.label }),
        ...(severalSpellings(row.texts) ? [spellingsTag(row.texts)] : []),
      ),
      el('td', {}, ...row.texts.map((text) => el('div', { text }))),
      el('td', { text: row.category }),
      el('td', { text: frenchNumber(row.count) }),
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
  if (rows.some((row) => severalSpellings(row.texts))) content.push(spellingsNote());
  modal(content, [{ label: 'Fermer', primary: true }]);
}

/** Focuses a field once the dialog has settled, unless another of its fields has the focus. */
function focusSoon(field) {
  setTimeout(() => {
    const typing = document.activeElement;
    const elsewhere =
      typing !== field && typing?.matches?.('input, textarea') && $('modal').contains(typing);
    if (!elsewhere) field.focus();
  }, 30);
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

/**
 * Saves the last export's table, encrypted, under a path that begins with `stem`. Answers
 * whether it was saved; a refusal is shown, and closed by the user, before the answer.
 */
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
  if (password == null) return false;
  const path = await saveDialog({ defaultPath: `${stem}-table.zptable`, filters: [TABLE_FILTER] });
  if (path == null) return false;
  busy('Chiffrement de la table…');
  try {
    await invoke('enregistrer_table', { destination: path, motDePasse: password });
  } catch (message) {
    busy();
    await errorModal('Enregistrement impossible', message);
    return false;
  } finally {
    busy();
  }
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
  return true;
}

/** Saves the last export's table as CSV, once the user agrees; answers whether it was saved. */
async function saveCsvTable(stem) {
  const go = await askDialog(
    'Sans mot de passe, toute personne qui ouvre ce fichier peut lire les vraies informations. Il est plus sûr de le protéger par un mot de passe. Continuer quand même ?',
    { title: 'Zephane', kind: 'warning', okLabel: 'Continuer', cancelLabel: 'Annuler' },
  );
  if (!go) return false;
  const path = await saveAs(`${stem}-table.csv`, 'CSV', 'csv');
  if (path == null) return false;
  try {
    await invoke('enregistrer_table', { destination: path, motDePasse: null });
  } catch (message) {
    await errorModal('Enregistrement impossible', message);
    return false;
  }
  await messageDialog('Table de correspondance enregistrée, sans mot de passe.', {
    title: 'Zephane',
    kind: 'info',
    okLabel: 'OK',
  });
  return true;
}

/**
 * Saves the last export's table in the way `save` does; a cancelled or failed save brings
 * back, with `back`, the result it was started from, so that its table stays within reach.
 */
async function saveTableFrom(save, stem, back) {
  if (!(await save(stem))) back();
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
  let text = `${frenchNumber(report.replaced)} étiquette(s) remplacée(s).`;
  if (report.unknown.length > 0)
    text += ` Étiquettes absentes de la table, laissées telles quelles : ${report.unknown.join(', ')}.`;
  if (report.undrawn.length > 0)
    text += ` Étiquettes laissées telles quelles, leur vraie valeur ne pouvant pas s'écrire dans ce PDF : ${report.undrawn.join(', ')}.`;
  return text;
}

// The places a restoring names at most for one label; the others are counted.
const PLACES_SHOWN = 10;

/** A place where a restoring wrote a value, in the words of the review panel. */
function restorePlaceText(place) {
  if (place.page != null) return `p. ${place.page}`;
  if (place.cell != null) return cellPlace(place.cell, place.sheet);
  if (place.line != null) return `ligne ${frenchNumber(place.line)}`;
  return partPlace(place.part ?? '');
}

/** « a », « b » et « c ». */
function quotedList(texts) {
  const quoted = texts.map((text) => `« ${squeezeSpaces(text)} »`);
  return quoted.length > 1 ? `${quoted.slice(0, -1).join(', ')} et ${quoted.at(-1)}` : quoted[0];
}

/**
 * The labels of several spellings a restoring wrote back as their longest, each with the
 * places to read again; null when there are none.
 */
function mergedNote(report) {
  if (report.merged.length === 0) return null;
  const lines = report.merged.map((merged) => {
    let line =
      `${merged.label} remplaçait ${quotedList(merged.values)} : ` +
      `« ${squeezeSpaces(merged.value)} », la plus longue, a été remise partout.`;
    if (merged.places.length > 0) {
      const shown = merged.places.slice(0, PLACES_SHOWN).map(restorePlaceText);
      const more = merged.places.length - shown.length;
      line +=
        ` À relire : ${shown.join(', ')}` +
        (more > 0 ? ` et ${frenchNumber(more)} autre(s) endroit(s).` : '.');
    }
    return line;
  });
  return el('div', { className: 'note merged' }, ...lines.map((line) => el('div', { text: line })));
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
          ...[mergedNote(report)].filter(Boolean),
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
        'Collez ici le texte qui contient des étiquettes comme [PERSONNE_1]… Elles sont reconnues même un peu modifiées (« [personne_1] », « PERSONNE-1 »).',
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
      `${frenchNumber(entries.length)} étiquette(s)` +
      (found.size > 0
        ? ` · en reconnaît ${frenchNumber(known)} sur ${frenchNumber(found.size)} dans le texte`
        : '');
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
  result.replaceChildren(
    el('p', {}, doneBadge(), ' ', reportText(report)),
    ...[mergedNote(report)].filter(Boolean),
    shown,
    copy,
  );
}

/** The top-bar buttons of the export and the tables. */
function bindExportControls() {
  $('btnExport').addEventListener('click', doExport);
  $('btnExportAll').addEventListener('click', exportAll);
  $('btnTable').addEventListener('click', showCurrentTable);
  $('btnRestore').addEventListener('click', startRestore);
}
