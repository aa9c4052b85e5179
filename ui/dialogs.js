'use strict';
// Common dialogs: the busy indicator (#busy), the modal (#modal), the error dialog, the toast
// (#toast), password fields and their hints, and a host call under the busy indicator.

/* ── Common dialogs ──────────────────────────────────────────────────────────────────── */

/** Shows the busy indicator with a text, or hides it when called without one. */
function busy(text) {
  $('busy').classList.remove('unseen');
  if (text == null) {
    $('busy').hidden = true;
    return;
  }
  $('busyText').textContent = text;
  $('busy').hidden = false;
}

/**
 * Takes the busy indicator's veil and ring away, the pointer still kept off the page: a
 * document's first screen shows while the rest of it is drawn. The next call of busy ends it.
 */
function busyUnseen() {
  $('busy').classList.add('unseen');
}

let shownModal = null;

/** Whether the modal dialog is open. */
function dialogShown() {
  return !$('modal').hidden;
}

/**
 * Shows the modal dialog with `content` (a node, a string or a list of them) and one button
 * per action {label, primary, danger, stay, run}. A click runs `run`, waits for it, then
 * closes the dialog unless the action stays or another dialog has replaced this one.
 * Resolves when this dialog is closed or replaced.
 */
function modal(content, actions, { wide = false } = {}) {
  if (shownModal) shownModal.finish();
  const shown = {};
  const closed = new Promise((resolve) => {
    shown.finish = resolve;
  });
  shownModal = shown;

  const body = $('modalBody');
  body.replaceChildren(...[content].flat());
  fitPasswords(body);
  $('modal').classList.toggle('wide', wide);
  const buttons = actions.map((action) => {
    const kind = action.primary ? ' primary' : action.danger ? ' danger' : '';
    const button = el('button', {
      className: 'btn' + kind,
      text: action.label,
      attrs: { type: 'button' },
    });
    button.addEventListener('click', async () => {
      for (const other of buttons) other.disabled = true;
      try {
        await action.run?.();
      } catch (error) {
        console.error(error);
      } finally {
        if (shownModal === shown) {
          if (action.stay) for (const other of buttons) other.disabled = false;
          else closeAnswered(shown);
        }
      }
    });
    return button;
  });
  $('modalActions').replaceChildren(...buttons);
  $('modal').hidden = false;
  (body.querySelector('input, textarea, select') ?? buttons.at(-1))?.focus();
  return closed;
}

/**
 * Closes an answered dialog; under the busy indicator its answer put up, once the indicator
 * is drawn: the frame that shows the progress is not the one that draws again the whole
 * window the dialog leaves.
 */
function closeAnswered(shown) {
  if ($('busy').hidden) {
    closeModal();
    return;
  }
  nextFrame().then(() => {
    if (shownModal === shown) closeModal();
  });
}

function closeModal() {
  // A typed password does not outlive its dialog.
  for (const field of $('modalBody').querySelectorAll('.pw-wrap input')) field.value = '';
  $('modal').hidden = true;
  if (shownModal) shownModal.finish();
  shownModal = null;
}

/** The error dialog: the title, the host's text with its line breaks, and "Fermer". */
function errorModal(title, text) {
  return modal(
    [el('h2', { text: title }), el('div', { className: 'error-text', text })],
    [{ label: 'Fermer', primary: true }],
  );
}

const TOAST_MAX = 140;
let toastTimer = 0;

/** Shows a message for a moment, cut when long unless it is `whole`: the page's own counts. */
function toast(message, { whole = false } = {}) {
  const chars = [...message];
  const shown =
    !whole && chars.length > TOAST_MAX ? chars.slice(0, TOAST_MAX - 3).join('') + '…' : message;
  $('toast').textContent = shown;
  $('toast').hidden = false;
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => {
    $('toast').hidden = true;
  }, 3200);
}

/** The hint under a password and its confirmation: {text, tone} with tone '', 'bad' or 'good'. */
function passwordHint(password, confirmation) {
  const n = charCount(password);
  if (password === '' && confirmation === '') {
    return { text: "Choisissez un mot de passe d'au moins 8 caractères.", tone: '' };
  }
  if (n < 8) {
    return {
      text: `Encore un peu court : ${n} caractère${n > 1 ? 's' : ''} sur 8 minimum.`,
      tone: 'bad',
    };
  }
  if (confirmation === '') return { text: "C'est bon. Retapez-le dans le second champ.", tone: '' };
  if (password === confirmation)
    return { text: '✓ Les deux mots de passe sont identiques.', tone: 'good' };
  return { text: 'Les deux mots de passe ne correspondent pas encore.', tone: 'bad' };
}

/** Gives the dialog's password fields their show button, and a pair its hint line. */
function fitPasswords(body) {
  const fields = [...body.querySelectorAll('input[type=password]')];
  const toggles = fields.map((field) => {
    const toggle = el('button', {
      className: 'pw-toggle',
      text: 'Afficher',
      attrs: { type: 'button', 'aria-label': 'Afficher le mot de passe' },
    });
    const wrap = el('span', { className: 'pw-wrap' });
    field.replaceWith(wrap);
    wrap.append(field, toggle);
    toggle.addEventListener('click', () => {
      const show = field.type === 'password';
      for (const [i, other] of fields.entries()) {
        other.type = show ? 'text' : 'password';
        toggles[i].textContent = show ? 'Masquer' : 'Afficher';
        toggles[i].setAttribute(
          'aria-label',
          show ? 'Masquer le mot de passe' : 'Afficher le mot de passe',
        );
      }
      field.focus();
    });
    return toggle;
  });
  if (fields.length !== 2) return;
  const [password, confirmation] = fields;
  const hint = el('p', { className: 'pw-hint' });
  (confirmation.closest('label') ?? confirmation.parentElement).after(hint);
  const update = () => {
    const { text, tone } = passwordHint(password.value, confirmation.value);
    hint.textContent = text;
    hint.className = tone ? `pw-hint ${tone}` : 'pw-hint';
  };
  password.addEventListener('input', update);
  confirmation.addEventListener('input', update);
  update();
}

/** The native save dialog on a proposed path, offering one extension. */
function saveAs(defaultPath, name, ext) {
  return saveDialog({ defaultPath, filters: [{ name, extensions: [ext] }] });
}

/**
 * A host call under the busy indicator: {value} on success; a failure shows the error
 * dialog under `failureTitle` and gives null.
 */
async function busyInvoke(text, name, args, failureTitle) {
  busy(text);
  try {
    // The indicator shows before the call, whose arguments may take a while to cross.
    await nextFrame();
    return { value: await invoke(name, args) };
  } catch (message) {
    busy();
    errorModal(failureTitle, message);
    return null;
  } finally {
    busy();
  }
}

/** The button of the shown dialog that reads `label`. */
function actionButton(label) {
  return [...$('modalActions').children].find((button) => button.textContent === label);
}

function badge(ok, text) {
  return el('span', { className: ok ? 'badge ok' : 'badge err', text });
}

/** A password field inside its label. */
function passwordField(label, placeholder) {
  const input = el('input', { attrs: { type: 'password', autocomplete: 'off' } });
  if (placeholder) input.placeholder = placeholder;
  return { input, label: el('label', { className: 'field' }, label, input) };
}
