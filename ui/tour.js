'use strict';
// The guided tour: the welcome tour after the terms of use, and the tour of a document.
// It runs after app.js, the views and settings.js and uses their globals.
//
// A step's content is written here once, as a list of blocks: a string is a paragraph, an
// array a paragraph of pieces, {list: [...]} a bulleted list. A piece is a string or one of
// {b}, {kbd} and {tag} (bold words, a key sign, an example label). Nothing in a step comes
// from a document or from the host.

const TOUR_FLAGS = Object.freeze({
  accueil: 'zp.visite.accueil',
  document: 'zp.visite.document',
});
const TOUR_MARGIN = 12;
const TOUR_GAP = 14;

const welcomeSteps = () => [
  {
    title: 'Bienvenue dans Zephane',
    content: [
      [
        'Zephane retire de vos documents les données personnelles avant que vous les ' +
          'partagiez : noms, adresses, téléphones, e-mails, IBAN, numéros de sécurité sociale, ' +
          'plaques…',
      ],
      {
        list: [
          [
            { b: 'Tout reste sur cet ordinateur' },
            " : rien n'est envoyé, et Zephane ne se connecte à rien de lui-même.",
          ],
          [{ b: 'Ce qui est caché est vraiment effacé' }, ", et l'app le vérifie."],
          [
            { b: "Le fichier d'origine reste inchangé" },
            ' : un nouveau fichier est produit.',
          ],
        ],
      },
    ],
  },
  {
    target: '#drop',
    title: 'Un ou plusieurs documents',
    content: [
      [
        'Glissez vos fichiers ici ou cliquez sur ',
        { b: 'Ouvrir des documents…' },
        ' : PDF (même scanné), Word, Excel, PowerPoint, texte ou image.',
      ],
      "Chaque fichier s'ouvre dans un onglet : vous le vérifiez, puis vous exportez tout en une fois.",
    ],
  },
  {
    target: '#modeSwitch',
    title: 'Deux façons de traiter',
    content: [
      {
        list: [
          [{ b: 'Masquer' }, ' : les données deviennent des blocs noirs.'],
          [
            { b: 'Pseudonymiser' },
            ' : elles sont remplacées par des étiquettes cohérentes (',
            { tag: '[PERSONNE_1]' },
            ', ',
            { tag: '[IBAN_1]' },
            '…).',
          ],
        ],
      },
      'En pseudonymisation, une table de correspondance chiffrée est enregistrée à côté du ' +
        "document : elle permet de retrouver plus tard les valeurs d'origine.",
    ],
  },
  {
    target: '#btnRestore',
    title: 'Restaurer',
    content: [
      'Pour retrouver les vrais noms, ouvrez ici le document pseudonymisé, ou collez un texte ' +
        "écrit à partir de lui (la réponse d'une IA, par exemple).",
    ],
  },
  {
    title: 'Essayez sur un exemple',
    content: [
      'Le plus simple pour commencer : une lettre entièrement fictive. La suite de la visite ' +
        'vous montre dessus comment vérifier et exporter.',
    ],
    primary: { label: "Ouvrir l'exemple", run: startExampleTour, stay: false },
    last: 'Plus tard',
  },
];

/** The steps of the document tour, for the document shown when it starts. */
function documentSteps() {
  const pages = $('pages');
  const steps = [
    {
      target: () => pages.querySelector('.page') ?? pages.firstElementChild,
      title: 'Les données repérées',
      content: [
        "Chaque information trouvée est entourée de la couleur de sa catégorie : noms en bleu, " +
          'adresses en orange, téléphones en violet, IBAN en rouge…',
        'Un clic dessus décide si elle est masquée ou non.',
      ],
    },
    {
      target: '#listBlock',
      title: 'La liste à vérifier',
      content: [
        'Toutes les détections, rangées par catégorie : cochez ce qui doit disparaître.',
        [
          'Les ',
          { b: 'dates' },
          " ne sont pas cochées au départ : cochez-les quand elles identifient quelqu'un " +
            '(une date de naissance).',
        ],
      ],
    },
    {
      target: '#docBlock',
      title: 'Le document',
      content: [
        'Le type de document (contrat, jugement, bulletin de paie, compte rendu médical…) et le ' +
          'métier sont reconnus, et vous pouvez les choisir.',
        'Le métier ajoute ses propres éléments (toque, RG, CRPCEN, RPPS…), chacun activé ou non ' +
          "d'un clic.",
        'Vous choisissez aussi les parties des dates à masquer, par exemple seulement le jour et ' +
          "le mois d'une naissance.",
      ],
    },
    {
      target: '#termBlock',
      title: 'Un nom oublié ?',
      content: [
        "Tapez ce qui a été manqué et dites ce que c'est (personne, société, lieu…).",
        'Il est trouvé partout dans le document, quelles que soient les majuscules ou les accents.',
        [
          'Son étiquette dépend du type : ',
          { tag: '[PERSONNE_2]' },
          ' pour une personne, ',
          { tag: '[SOCIETE_1]' },
          ' pour une société.',
        ],
      ],
    },
    {
      target: '#tip',
      title: 'Un passage oublié',
      content: [
        'Sélectionnez à la souris un passage manqué et donnez son type : il est masqué partout ' +
          'où il apparaît.',
        ...(isPdf()
          ? [
              "Pour une signature ou un logo, tracez un cadre autour en partant d'un espace vide : " +
                'la zone est couverte de noir.',
            ]
          : []),
      ],
    },
    {
      target: '#viewSwitch',
      title: 'Détecté ou Masqué',
      content: [
        [{ b: 'Détecté' }, ' montre les données trouvées, une couleur par catégorie.'],
        [{ b: 'Masqué' }, " montre le document exactement tel qu'il sera exporté."],
      ],
    },
    {
      target: '#modeSwitch',
      title: 'Masquer ou pseudonymiser',
      content: [
        'Des blocs noirs, ou des pseudonymes cohérents : une même personne garde le même ' +
          'pseudonyme.',
        ['En pseudonymisation, le bouton ', { b: 'Table…' }, ' apparaît.'],
      ],
    },
    {
      target: '#btnTable',
      title: 'La table de correspondance',
      content: [
        "Pour chaque étiquette, l'information réelle qu'elle cache, visible avant que le document " +
          'soit enregistré.',
        'Tapez un nom pour le trouver ; cliquez sur une ligne pour la voir dans le document.',
      ],
    },
    {
      target: '#reliability',
      title: 'Niveau de confiance',
      content: [
        "Indique si le résultat est sûr ou s'il faut le relire avec soin, par exemple pour une " +
          'page scannée lue depuis une image.',
      ],
    },
    {
      target: '#btnExport',
      title: 'Exporter',
      content: [
        'Un nouveau fichier est créé, puis relu : si une seule information cachée reste lisible, ' +
          "le fichier n'est pas créé.",
        [
          "En pseudonymisation, vous choisissez d'abord un mot de passe (",
          { b: 'Afficher' },
          ' montre ce que vous tapez) ; la table est enregistrée à côté du nouveau fichier sous ce ' +
            'mot de passe. Ne le perdez pas.',
        ],
      ],
    },
  ];
  if (visibleTarget($('thumbs'))) {
    steps.push({
      target: '#thumbs',
      title: 'Les pages',
      content: [
        'Les vignettes montrent chaque page et, en pastilles, ce qui y sera traité. Un clic mène ' +
          'à la page.',
      ],
    });
  }
  steps.push(
    {
      target: '#zoombar',
      title: 'Zoom',
      content: [
        [
          'Agrandissez pour relire les détails : ',
          { kbd: 'Ctrl +' },
          ', ',
          { kbd: 'Ctrl −' },
          ', ',
          { kbd: 'Ctrl 0' },
          ' pour ajuster, ou en pinçant le pavé tactile.',
        ],
      ],
    },
    {
      target: '#tabs',
      title: 'Plusieurs documents',
      content: [
        ['Chaque document ouvert a son onglet ; ', { b: '+' }, ' ajoute des documents.'],
        'Le bouton qui exporte tous les documents crée chaque nouveau fichier en une fois : tous, ' +
          'ou seulement ceux que vous cochez.',
        'En pseudonymisation, chaque document a sa propre table à côté de lui, et un seul mot de ' +
          'passe les protège toutes.',
      ],
    },
    {
      target: '#btnRestore',
      title: 'Restaurer',
      content: [
        [
          { b: 'Un document' },
          ' : déposez le nouveau fichier, sa table est trouvée toute seule ; tapez seulement le ' +
            'mot de passe.',
        ],
        [
          { b: 'Un texte écrit à partir du document' },
          ' : collez-le, la table du document ouvert est proposée.',
        ],
        "Le mot de passe tapé reste valable jusqu'à la fermeture de l'app et n'est jamais " +
          'enregistré.',
      ],
    },
    {
      target: '#btnHelp',
      title: "C'est parti",
      content: [
        ...(state.doc?.example
          ? [
              [
                'Décochez un élément, appuyez sur ',
                { b: 'Masqué' },
                ' pour voir le résultat, puis créez le nouveau fichier avec ',
                { b: 'Exporter' },
                '.',
              ],
            ]
          : []),
        ['Le bouton ', { b: '?' }, ' en haut à droite relance la visite à tout moment.'],
      ],
    },
  );
  return steps;
}

/* ── Drawing a step ──────────────────────────────────────────────────────────────────── */

function tourPiece(piece) {
  if (typeof piece === 'string') return piece;
  if (piece.b !== undefined) return el('b', { text: piece.b });
  if (piece.kbd !== undefined) return el('kbd', { text: piece.kbd });
  return el('code', { text: piece.tag });
}

function tourBlock(block) {
  if (typeof block === 'string') return el('p', { text: block });
  if (Array.isArray(block)) return el('p', {}, ...block.map(tourPiece));
  return el('ul', {}, ...block.list.map((item) => el('li', {}, ...item.map(tourPiece))));
}

/** An element shown on screen: neither it nor anything around it hidden, and not empty. */
function visibleTarget(element) {
  if (!element || !element.isConnected || element.closest('[hidden]')) return false;
  const box = element.getBoundingClientRect();
  return box.width > 0 && box.height > 0;
}

function targetOf(step) {
  if (!step.target) return null;
  return typeof step.target === 'function' ? step.target() : document.querySelector(step.target);
}

/* ── The running tour ────────────────────────────────────────────────────────────────── */

let tour = null;

function tourSeen(kind) {
  return prefGet(TOUR_FLAGS[kind]) === '1';
}

/** Replaces any running tour, without marking it seen, and shows the first step. */
function runTour(steps, kind) {
  endTour(false);
  const back = el('div', { className: 'tour-back' });
  const spot = el('div', { className: 'tour-spot', attrs: { hidden: '' } });
  const card = el('div', {
    className: 'tour-card',
    attrs: { role: 'dialog', 'aria-modal': 'true', 'aria-live': 'polite' },
  });
  const overlay = el('div', { className: 'tour' }, back, spot, card);
  document.body.append(overlay);
  tour = { steps, kind, index: 0, target: null, overlay, back, spot, card, scrolled: new Map() };
  showStep(0);
}

/** Ends the running tour; `done` marks its kind seen. */
function endTour(done = true) {
  if (!tour) return;
  if (done) prefSet(TOUR_FLAGS[tour.kind], '1');
  // What the steps scrolled to show their targets goes back where the user left it.
  for (const [scroller, top] of tour.scrolled) scroller.scrollTop = top;
  tour.overlay.remove();
  tour = null;
}

function showStep(at) {
  if (!tour) return;
  const { steps } = tour;
  const direction = at >= tour.index ? 1 : -1;
  let i = at;
  while (i >= 0 && i < steps.length && steps[i].target && !visibleTarget(targetOf(steps[i]))) {
    i += direction;
  }
  if (i < 0) i = 0;
  if (i >= steps.length) {
    endTour(true);
    return;
  }
  tour.index = i;
  const step = steps[i];
  tour.target = targetOf(step);
  drawCard(step, i, steps.length);
  place();
  const buttons = tour.card.querySelector('.tour-foot');
  (buttons.querySelector('.tour-next') ?? buttons.querySelector('.tour-primary'))?.focus();
}

function drawCard(step, i, n) {
  const running = tour;
  const last = i === n - 1;
  const dots = el(
    'span',
    { className: 'tour-dots', attrs: { 'aria-hidden': 'true' } },
    ...Array.from({ length: n }, (_, at) => el('span', { className: at === i ? 'on' : '' })),
  );
  const foot = el('div', { className: 'tour-foot' }, el('span', { className: 'tour-spacer' }));
  const button = (label, className, run) => {
    const element = el('button', { className, text: label, attrs: { type: 'button' } });
    element.addEventListener('click', run);
    foot.append(element);
  };
  if (!last || step.primary) button(step.last ?? 'Passer', 'btn tour-skip', () => endTour(true));
  if (i > 0) button('Précédent', 'btn', () => showStep(i - 1));
  if (step.primary) {
    const { label, run, stay } = step.primary;
    button(label, 'btn primary tour-primary', async () => {
      if (!stay) {
        endTour(true);
        run();
        return;
      }
      await run();
      if (tour === running) next();
    });
  }
  if (!step.primary || step.primary.stay) {
    const main = step.primary ? 'btn tour-next' : 'btn primary tour-next';
    button(last ? 'Terminer' : 'Suivant', main, next);
  }
  tour.card.replaceChildren(
    el('div', { className: 'tour-head' }, `Visite guidée · ${i + 1} / ${n}`, dots),
    el('h3', { text: step.title }),
    el('div', { className: 'tour-body' }, ...step.content.map(tourBlock)),
    foot,
  );
}

function next() {
  if (!tour) return;
  if (tour.index >= tour.steps.length - 1) endTour(true);
  else showStep(tour.index + 1);
}

/* ── Placing the card ────────────────────────────────────────────────────────────────── */

/** The nearest element around `element` that scrolls vertically, or null for the window. */
function scrollerOf(element) {
  for (let node = element.parentElement; node && node !== document.body; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (node.scrollHeight > node.clientHeight && (overflow === 'auto' || overflow === 'scroll')) {
      return node;
    }
  }
  return null;
}

/** Brings a target that sticks out of its container's visible band to the band's middle. */
function scrollIntoBand(target, H) {
  const scroller = scrollerOf(target);
  const box = scroller?.getBoundingClientRect();
  const top = box ? Math.max(box.top, 8) : 8;
  const bottom = box ? Math.min(box.bottom, H - 8) : H - 8;
  const r = target.getBoundingClientRect();
  if (r.height >= bottom - top || (r.top >= top && r.bottom <= bottom)) return;
  const shift = r.top + r.height / 2 - (top + bottom) / 2;
  if (!scroller) {
    window.scrollBy(0, shift);
    return;
  }
  if (!tour.scrolled.has(scroller)) tour.scrolled.set(scroller, scroller.scrollTop);
  scroller.scrollTop += shift;
}

/**
 * Where a card that fits on no side of its target covers the least of it: one of the
 * window's corners, the lower ones first, since a target's heading is at its top.
 */
function leastCovering(spot, cw, ch, W, H) {
  const corners = [
    { x: W - cw - TOUR_MARGIN, y: H - ch - TOUR_MARGIN },
    { x: TOUR_MARGIN, y: H - ch - TOUR_MARGIN },
    { x: W - cw - TOUR_MARGIN, y: TOUR_MARGIN },
    { x: TOUR_MARGIN, y: TOUR_MARGIN },
  ];
  const covered = ({ x, y }) =>
    Math.max(0, Math.min(x + cw, spot.right) - Math.max(x, spot.left)) *
    Math.max(0, Math.min(y + ch, spot.bottom) - Math.max(y, spot.top));
  return corners.reduce((best, corner) => (covered(corner) < covered(best) ? corner : best));
}

function place() {
  if (!tour) return;
  const { card, spot, back, target } = tour;
  const W = window.innerWidth;
  const H = window.innerHeight;
  const shown = visibleTarget(target);
  card.classList.toggle('centred', !shown);
  const cw = card.offsetWidth;
  const ch = card.offsetHeight;
  let x;
  let y;
  if (!shown) {
    spot.hidden = true;
    back.classList.add('dim');
    x = (W - cw) / 2;
    y = Math.max(20, (H - ch) / 2);
  } else {
    back.classList.remove('dim');
    scrollIntoBand(target, H);
    const r = target.getBoundingClientRect();
    const top = Math.max(r.top, 8) - 6;
    const bottom = Math.min(r.bottom, H - 8) + 6;
    const left = Math.max(r.left, 8) - 6;
    const right = Math.min(r.right, W - 8) + 6;
    Object.assign(spot.style, {
      left: `${left}px`,
      top: `${top}px`,
      width: `${right - left}px`,
      height: `${bottom - top}px`,
    });
    spot.hidden = false;
    const fitsBelow = bottom + TOUR_GAP + ch <= H - TOUR_MARGIN;
    const middleY = clamp(top, TOUR_MARGIN, H - ch - TOUR_MARGIN);
    const alignedX = clamp(left, TOUR_MARGIN, W - cw - TOUR_MARGIN);
    if (r.top < 110 && r.height < 120 && fitsBelow) {
      x = clamp((r.left + r.right) / 2 - cw / 2, TOUR_MARGIN, W - cw - TOUR_MARGIN);
      y = bottom + TOUR_GAP;
    } else if (right + TOUR_GAP + cw <= W - TOUR_MARGIN) {
      x = right + TOUR_GAP;
      y = middleY;
    } else if (left - TOUR_GAP - cw >= TOUR_MARGIN) {
      x = left - TOUR_GAP - cw;
      y = middleY;
    } else if (fitsBelow) {
      x = alignedX;
      y = bottom + TOUR_GAP;
    } else if (top - TOUR_GAP - ch >= TOUR_MARGIN) {
      x = alignedX;
      y = top - TOUR_GAP - ch;
    } else {
      ({ x, y } = leastCovering({ left, top, right, bottom }, cw, ch, W, H));
    }
  }
  card.style.left = `${clamp(x, TOUR_MARGIN, Math.max(TOUR_MARGIN, W - cw - TOUR_MARGIN))}px`;
  card.style.top = `${clamp(y, TOUR_MARGIN, Math.max(TOUR_MARGIN, H - ch - TOUR_MARGIN))}px`;
}

/* ── Starting the tours ──────────────────────────────────────────────────────────────── */

/** The document tour when a document is shown, else the welcome tour. */
function startTour() {
  if (state.doc) runTour(documentSteps(), 'document');
  else runTour(welcomeSteps(), 'accueil');
}

async function startExampleTour() {
  const opened = await openExample();
  if (opened) runTour(documentSteps(), 'document');
}

function onTourKey(event) {
  if (!tour) return;
  if (event.key === 'Escape') endTour(true);
  else if (event.key === 'ArrowRight') next();
  else if (event.key === 'ArrowLeft') {
    if (tour.index > 0) showStep(tour.index - 1);
  } else return;
  event.preventDefault();
  event.stopImmediatePropagation();
}

// The document tour follows the first tab shown fresh from an opening, once the whole of it
// is drawn: a tab shown from its first screen has it when the rest of it is.
function documentTourAfter(id) {
  if (!tour && !tourSeen('document') && state.active === id) runTour(documentSteps(), 'document');
}
const showTabBeforeTour = showTab;
showTab = async (id, fresh = false) => {
  await showTabBeforeTour(id, fresh);
  if (fresh && !findTab(id)?.partial) documentTourAfter(id);
};
const completeTabBeforeTour = completeTab;
completeTab = async (tab, opened) => {
  await completeTabBeforeTour(tab, opened);
  documentTourAfter(tab.id);
};

function bindTour() {
  window.addEventListener('keydown', onTourKey, true);
  window.addEventListener('resize', place);
  $('btnHelp').addEventListener('click', startTour);
  const link = (id, run) =>
    $(id).addEventListener('click', (event) => {
      event.preventDefault();
      run();
    });
  link('lnkTour', () => runTour(welcomeSteps(), 'accueil'));
  link('lnkExample', startExampleTour);
  if (tourSeen('accueil')) return;
  startupGate.then(() =>
    setTimeout(() => {
      if (!state.doc && !tour && !dialogShown()) runTour(welcomeSteps(), 'accueil');
    }, 400),
  );
}

bindTour();
