'use strict';
// Document type and profession block (#docLine, #docBody): the reference lists, the type, the
// profession, its fields and the date parts.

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
