// Checks what the page of the window may and may not do, then reports the results through
// the bridge as the version of accepted terms, which the test reads in etat.json.
(async () => {
  const results = [];
  const note = (name, value) => {
    results.push(`${name}=${value}`);
    document.getElementById('results').textContent = results.join('\n');
  };
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const outcome = (promise) => promise.then((value) => ['servi', value], (error) => ['refuse', error]);

  // The first answered command: the start-up benchmark waits for this one.
  await zephane.invoke('accepter_cgu', { version: 'demarrage' });

  const profiles = await zephane.invoke('profils');
  note('profils', profiles.length);
  const [unknown, unknownError] = await outcome(zephane.invoke('inconnue'));
  note('inconnue', `${unknown}:${unknownError}`);
  const [title] = await outcome(zephane.call('window', 'set_title', { title: 'Autre' }));
  note('titre', title);
  const [close] = await outcome(zephane.call('window', 'close', {}));
  note('fermeture', close);

  note('script_en_ligne', window.inlineScriptRan ? 'execute' : 'bloque');
  note('style_en_ligne', getComputedStyle(document.getElementById('styled')).color);
  const image = document.getElementById('data-image');
  if (!image.complete) await new Promise((resolve) => image.addEventListener('load', resolve));
  note('image_data', `${image.naturalWidth}x${image.naturalHeight}`);

  const firstRun = localStorage.getItem('zp.essai') === null;
  note('stockage', localStorage.getItem('zp.essai') || 'vide');
  localStorage.setItem('zp.essai', 'conserve');

  // The test closes this dialog; a confirm answers later, false unless OK was chosen.
  const confirmation = window.confirm('Continuer ?');
  note('confirm_asynchrone', confirmation instanceof Promise);
  note('confirm', await confirmation);

  // On the first run the test saves under a new name, then under a file's that exists, which
  // the dialog asks about first, then cancels.
  if (firstRun) {
    for (const name of ['nouveau', 'existant', 'annule']) {
      note(`enregistrer_${name}`, await zephane.dialog.save({ defaultPath: `${name}.txt` }));
    }
  }

  window.location.href = 'https://exemple.invalid/';
  await sleep(700);
  note('navigation', window.location.href);

  await zephane.invoke('accepter_cgu', { version: `resultats;${results.join(';')}` });
})();
