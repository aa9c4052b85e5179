'use strict';
// The page's events (keys, drops, the buttons of the top bar), the terms-of-use gate and
// start-up, which runs once every view above is loaded.

/* ── Events of the page ──────────────────────────────────────────────────────────────── */

const hasCommandKey = (event) => event.ctrlKey || event.metaKey;

/** F5 and Ctrl+R would reload the page and close every open document. */
function refuseReload(event) {
  if (event.key === 'F5' || (hasCommandKey(event) && event.key.toLowerCase() === 'r')) {
    event.preventDefault();
  }
}

function onShortcut(event) {
  const free = !dialogShown() && !openingUnderWay();
  if (hasCommandKey(event) && event.key === '\\') {
    event.preventDefault();
    if (state.doc && free) $('panelToggle').click();
  } else if (hasCommandKey(event) && !event.shiftKey && event.key.toLowerCase() === 'o') {
    event.preventDefault();
    if (free) chooseFile();
  } else if (event.ctrlKey && event.key === 'Tab') {
    event.preventDefault();
    if (state.tabs.length > 1 && free) stepTab(event.shiftKey ? -1 : 1);
  } else if (hasCommandKey(event) && event.key.toLowerCase() === 'a') {
    selectAllInDialog(event);
  }
}

/** Whether a field where the user types holds the focus: it keeps its own keys and menu. */
function isEditable(target) {
  return (
    target.isContentEditable ||
    target.matches?.(
      'textarea, input:not([type]), input[type=text], input[type=search], input[type=password], input[type=email], input[type=tel], input[type=url], input[type=number]',
    )
  );
}

/** Ctrl+A over a dialog selects its own text, never the page behind it. */
function selectAllInDialog(event) {
  const dialog = document.querySelector('.tour-card') ?? (dialogShown() ? $('modalBody') : null);
  if (!dialog || isEditable(event.target)) return;
  event.preventDefault();
  const range = document.createRange();
  range.selectNodeContents(dialog);
  const selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
}

/** Text fields keep their own menu (cut, copy, paste); the web view's is refused elsewhere. */
function refuseContextMenu(event) {
  if (!isEditable(event.target)) event.preventDefault();
}

let termsGateShown = false;

/** Files dropped on the window: documents open, a folder or another file is explained. */
function routeDrop(paths) {
  // Nothing opens before the terms of use are accepted.
  if (termsGateShown || paths.length === 0) return;
  const table = paths.find((path) => path.toLowerCase().endsWith('.zptable'));
  if (table) {
    restoreText(table);
    return;
  }
  const restorable = paths.find((path) => RESTORE_EXT.includes(extOf(path)));
  if (restoring.open && dialogShown() && restorable) {
    restoreDocument(restorable);
    return;
  }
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
  $('btnBatch').addEventListener('click', () => startBatch());
  bindTabStrip();
  bindDrops();
  bindExportControls();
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
    const missing = el('p', {
      className: 'err',
      text: 'Pour continuer, cochez la case ci-dessus.',
      attrs: { hidden: '' },
    });
    box.addEventListener('change', () => {
      missing.hidden = true;
    });
    const accept = async () => {
      if (!box.checked) {
        missing.hidden = false;
        shake(line);
        line.scrollIntoView({ block: 'nearest' });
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
        missing,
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
  bindPageView();
  bindTextView();
  bindReviewPanel();
  bindManualMarking();
  loadReferenceLists();
}

window.addEventListener('keydown', refuseReload, true);
start();
const startupGate = runTermsGate();
startupGate.then(() => makeFontsAhead(styleSheetFontSizes()));
