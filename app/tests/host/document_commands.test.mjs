// The document commands through the test host: a document opened, one of its pages drawn
// and read back as a PNG, and the sample's output proposed in the Documents folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { startHost } from './host_process.mjs';

const fixtures = process.env.ZEPHANE_APP_FIXTURES;

// The width and height of a PNG file, from its IHDR chunk.
function pngSize(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  assert.equal(bytes.subarray(12, 16).toString('latin1'), 'IHDR');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), colourType: bytes[25] };
}

test('a document opens and its page comes back as a PNG data URL', async () => {
  const host = await startHost();
  const path = join(fixtures, 'trois-pages.pdf');
  const opened = await host.call('app', 'ouvrir_document', { path, termes: null });
  assert.equal(opened.error, undefined, opened.error);
  assert.equal(opened.answer.id, 1);
  assert.equal(opened.answer.already, false);
  assert.equal(opened.answer.analysis.pages.length, 3);
  assert.deepEqual(opened.answer.analysis.detections.map((d) => d.category),
                   ['personne', 'email', 'iban']);

  const page = await host.call('app', 'rendu_page', { doc: 1, page: 2, largeur: 800 });
  const prefix = 'data:image/png;base64,';
  assert.ok(page.answer.startsWith(prefix));
  const png = Buffer.from(page.answer.slice(prefix.length), 'base64');
  assert.deepEqual(pngSize(png), { width: 800, height: 1131, colourType: 6 });

  const past = await host.call('app', 'rendu_page', { doc: 1, page: 3, largeur: 800 });
  assert.match(past.error, /^Page introuvable : /);
  assert.equal(await host.close(), 0);
});

test('the sample opens once and its output goes to the Documents folder', async () => {
  const host = await startHost();
  const first = await host.call('app', 'ouvrir_exemple', {});
  assert.equal(first.error, undefined, first.error);
  assert.equal(first.answer.example, true);
  const again = await host.call('app', 'ouvrir_exemple', { termes: [] });
  assert.equal(again.answer.already, true);
  const proposal = await host.call('app', 'nom_par_defaut', { mode: 'pseudonymiser' });
  assert.equal(proposal.answer, join(host.folder, 'Documents', 'Exemple fictif-pseudonymise.pdf'));
  assert.equal(await host.close(), 0);
});
