'use strict';
// The settings window: the user's own details and fields, the default mode, the tip block
// and the update check. It runs after app.js and the views and uses their globals.

const MOI_FIELDS = Object.freeze([
  { id: 'moiPrenom', key: 'prenom', label: 'Prénom' },
  { id: 'moiNom', key: 'nom', label: 'Nom' },
  { id: 'moiSociete', key: 'societe', label: 'Cabinet, société', wide: true },
  {
    id: 'moiAdresse',
    key: 'adresse',
    label: 'Adresse',
    note: '(une ligne par élément : rue, code postal et ville)',
    wide: true,
    rows: 2,
  },
  { id: 'moiTel', key: 'telephone', label: 'Téléphone' },
  { id: 'moiEmail', key: 'email', label: 'E-mail' },
]);

const DEFAULT_MODES = Object.freeze([
  ['masquer', 'Masquer', ' : chaque donnée devient un bloc noir, définitivement.'],
  [
    'pseudonymiser',
    'Pseudonymiser',
    ' : chaque donnée devient un libellé ([PERSONNE_1]…), réversible avec la table.',
  ],
]);

/** The system's name as the web view's user-agent text gives it. */
function systemName(userAgent) {
  if (userAgent.includes('Windows')) return 'Windows';
  if (userAgent.includes('Mac')) return 'macOS';
  if (userAgent.includes('Linux')) return 'Linux';
  return 'autre système';
}

/** A version written YYYY-MM-DD as day/month/year; any other form as it is. */
function versionDate(version) {
  const parts = /^(\d{4})-(\d{2})-(\d{2})$/.exec(version);
  return parts ? `${parts[3]}/${parts[2]}/${parts[1]}` : version;
}

/** The per-user state kept by the host, or null when it cannot be read. */
async function readUserState() {
  try {
    return await invoke('etat_utilisateur');
  } catch (message) {
    console.error(message);
    return null;
  }
}

function button(text, className = 'btn', attrs = {}) {
  return el('button', { className, text, attrs: { type: 'button', ...attrs } });
}

function settingsCard(title, ...children) {
  return el('section', { className: 'set-card' }, el('h3', { text: title }), ...children);
}

function moiCard() {
  const moi = readMoi();
  const grid = el('div', { className: 'set-grid' });
  for (const field of MOI_FIELDS) {
    const input = field.rows
      ? el('textarea', { attrs: { id: field.id, rows: String(field.rows) } })
      : el('input', { attrs: { id: field.id, type: 'text' } });
    input.setAttribute('autocomplete', 'off');
    input.value = moi[field.key];
    const caption = el('span', { text: field.label });
    if (field.note) caption.append(' ', el('span', { className: 'hint', text: field.note }));
    const className = field.wide ? 'set-field wide' : 'set-field';
    grid.append(el('label', { className }, caption, input));
  }
  return settingsCard(
    'Mes coordonnées',
    el('p', {
      className: 'hint',
      text:
        'Toujours recherchées et masquées dans vos documents (en-têtes, signatures…), même ' +
        'si la détection automatique les manque. Enregistrées sur cet ordinateur seulement.',
    }),
    grid,
  );
}

/** Draws the working copy of the own fields; typing changes the copy at once. */
function renderChamps(list, fields) {
  if (fields.length === 0) {
    list.replaceChildren(el('p', { className: 'hint', text: "Aucun champ pour l'instant." }));
    return;
  }
  list.replaceChildren(
    ...fields.map((field, at) => {
      const input = (member, placeholder) => {
        const box = el('input', { attrs: { type: 'text', placeholder, autocomplete: 'off' } });
        box.value = field[member];
        box.addEventListener('input', () => {
          field[member] = box.value;
        });
        return box;
      };
      const remove = button('×', 'btn small', { 'aria-label': 'Retirer ce champ' });
      remove.addEventListener('click', () => {
        fields.splice(at, 1);
        renderChamps(list, fields);
      });
      return el(
        'div',
        { className: 'champ-row' },
        input('libelle', 'Libellé (ex. Numéro client)'),
        input('mot', 'Mot qui précède (ex. client)'),
        remove,
      );
    }),
  );
}

function champsCard(fields) {
  const list = el('div', { attrs: { id: 'champsList' } });
  renderChamps(list, fields);
  const add = button('+ Ajouter un champ', 'btn small');
  add.addEventListener('click', () => {
    fields.push({ libelle: '', mot: '' });
    renderChamps(list, fields);
    list.querySelector('.champ-row:last-child input')?.focus();
  });
  return settingsCard(
    'Mes champs',
    el('p', {
      className: 'hint',
      text:
        'Vos propres références : un libellé, et le mot qui précède la valeur dans vos ' +
        'documents. Exemple : « Numéro client » et « client » masquent ce qui suit ' +
        '« client n° … ».',
    }),
    list,
    add,
  );
}

function exportCard() {
  const stored = readMode();
  const choices = DEFAULT_MODES.map(([value, name, rest]) => {
    const radio = el('input', { attrs: { type: 'radio', name: 'modeDefaut', value } });
    radio.checked = value === stored;
    const text = el('span', {}, el('b', { text: name }), rest);
    return el('label', { className: 'set-choice' }, radio, text);
  });
  const tip = el('input', { attrs: { type: 'checkbox', id: 'prefTip' } });
  tip.checked = prefGet('zp.conseil') !== '0';
  const tour = button('Revoir la visite guidée');
  tour.addEventListener('click', () => {
    closeModal();
    startTour();
  });
  return settingsCard(
    'Export et aide',
    el('p', { className: 'set-line', text: 'Mode au démarrage' }),
    ...choices,
    el(
      'label',
      { className: 'set-choice' },
      tip,
      el('span', { text: 'Afficher le conseil « Un texte oublié ? » dans le panneau' }),
    ),
    el('p', {}, tour),
    el(
      'div',
      { className: 'set-save' },
      el('span', { attrs: { id: 'prefStatus', role: 'status' } }),
      button('Enregistrer ces réglages', 'btn primary', { id: 'prefSave' }),
    ),
  );
}

function versionLine(user) {
  const line = el('p', { attrs: { id: 'updVersion' } });
  if (user) line.append('Version installée : ', el('b', { text: user.version }), ' · ');
  line.append(systemName(navigator.userAgent), '.');
  if (user?.derniere_verification != null) {
    line.append(` Dernière recherche : ${user.derniere_verification}.`);
  }
  return line;
}

function updateCard(user) {
  const check = button('Rechercher une mise à jour', 'btn', { id: 'updCheck' });
  const out = el('div', { attrs: { id: 'updOut', role: 'status' } });
  check.addEventListener('click', () => checkForUpdate(check, out));
  return settingsCard(
    'Mises à jour',
    versionLine(user),
    el('p', {
      className: 'hint',
      text:
        'Zephane ne se connecte jamais tout seul. Cette recherche, lancée par vous, lit ' +
        "seulement le numéro de la dernière version ; aucun document n'est envoyé.",
    }),
    el('p', {}, check),
    out,
  );
}

/** The check the user starts; the manifest's notes and version reach the page as text only. */
async function checkForUpdate(check, out) {
  check.disabled = true;
  out.replaceChildren('Recherche…');
  let info;
  try {
    info = await invoke('verifier_mises_a_jour');
  } catch (message) {
    out.replaceChildren(el('span', { className: 'err', text: message }));
    return;
  } finally {
    check.disabled = false;
  }
  out.replaceChildren(el('span', { className: info.nouvelle ? 'good' : '', text: info.message }));
  if (!info.nouvelle) return;
  if (info.notes != null) {
    out.append(el('br'), el('span', { className: 'upd-notes', text: info.notes }));
  }
  if (info.telechargement != null) {
    const download = button(`Télécharger la version ${info.disponible}`, 'btn primary');
    download.addEventListener('click', () =>
      invoke('ouvrir_lien', { url: info.telechargement }).catch((message) =>
        errorModal('Lien', message),
      ),
    );
    out.append(el('br'), download);
  }
}

function termsCard(user) {
  const card = settingsCard("Conditions générales d'utilisation");
  if (user) {
    const accepted = user.cgu != null && user.cgu_acceptees_le != null;
    card.append(
      el('p', {
        className: 'hint',
        text: accepted
          ? `Acceptées le ${user.cgu_acceptees_le} (version du ${versionDate(user.cgu)}).`
          : 'Pas encore acceptées.',
      }),
    );
  }
  const reread = button('Relire les CGU');
  reread.addEventListener('click', showTermsFromSettings);
  card.append(el('p', {}, reread));
  return card;
}

function showTermsFromSettings() {
  modal(
    [
      el('h2', { text: "Conditions générales d'utilisation" }),
      el('div', { className: 'cgu-text' }, $('cguText').content.cloneNode(true)),
    ],
    [{ label: 'Retour aux paramètres', primary: true, stay: true, run: openSettings }],
    { wide: true },
  );
}

/** Builds and shows the settings window; edits are kept only by "Enregistrer ces réglages". */
async function openSettings() {
  const user = await readUserState();
  const fields = readChamps().map(({ libelle, mot }) => ({ libelle, mot }));
  modal(
    [
      el('h2', { text: 'Paramètres' }),
      moiCard(),
      champsCard(fields),
      exportCard(),
      updateCard(user),
      termsCard(user),
    ],
    [{ label: 'Fermer', primary: true }],
    { wide: true },
  );
  wirePrefs(fields);
}

function wirePrefs(fields) {
  const status = $('prefStatus');
  const save = $('prefSave');
  save.addEventListener('click', async () => {
    save.disabled = true;
    try {
      await saveSettings(fields, status);
    } finally {
      save.disabled = false;
    }
  });
}

async function saveSettings(fields, status) {
  const blank = (text) => text.trim() === '';
  if (fields.some((field) => blank(field.libelle) !== blank(field.mot))) {
    status.className = 'err';
    status.textContent = "Chaque champ a besoin d'un libellé et d'un mot.";
    return;
  }
  const moi = Object.fromEntries(MOI_FIELDS.map((field) => [field.key, $(field.id).value.trim()]));
  prefSet('zp.moi', JSON.stringify(moi));
  const kept = fields.filter((field) => !blank(field.libelle) && !blank(field.mot));
  prefSet('zp.champs', JSON.stringify(kept.map(({ libelle, mot }) => ({ libelle, mot }))));
  const mode = document.querySelector('input[name=modeDefaut]:checked');
  prefSet('zp.mode_defaut', mode?.value ?? 'masquer');
  prefSet('zp.conseil', $('prefTip').checked ? '1' : '0');
  renderTip();
  const shown = state.doc !== null;
  if (shown) await applyTerms();
  status.className = 'good';
  status.textContent = `Réglages enregistrés${shown ? ' et appliqués au document ouvert' : ''}.`;
}

$('btnSettings').addEventListener('click', openSettings);
