// The test host through its JSON lines, as the interface tests will drive it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startHost } from './host_process.mjs';

test('the host answers profils with the nineteen profiles', async () => {
  const host = await startHost();
  assert.equal(host.ready.version, '0.6.0');
  const reply = await host.call('app', 'profils');
  assert.equal(reply.answer.length, 19);
  assert.deepEqual(Object.keys(reply.answer[0]), ['fields', 'id', 'label', 'summary', 'term']);
  assert.equal(reply.answer[0].term, 'profil\u001favocat');
  assert.equal(await host.close(), 0);
});

test('an unknown command is answered with an error naming it', async () => {
  const host = await startHost();
  const reply = await host.call('app', 'profil');
  assert.deepEqual(reply, { id: reply.id, error: 'Commande inconnue : « profil »' });
  const refused = await host.call('window', 'set_title', { title: 'x' });
  assert.equal(refused.error, 'Commande refusée : « window.set_title »');
  assert.equal(await host.close(), 0);
});

test('the user state is kept in the given folder and read back', async () => {
  const host = await startHost();
  const accepted = await host.call('app', 'accepter_cgu', { version: '2026-12-14' });
  assert.equal(accepted.answer.cgu, '2026-12-14');
  assert.match(accepted.answer.cgu_acceptees_le, /^\d\d\/\d\d\/\d{4} à \d\d:\d\d UTC$/);
  const state = await host.call('app', 'etat_utilisateur');
  assert.deepEqual(state.answer, accepted.answer);
  assert.equal(await host.close(), 0);
});

test('a dialog of the page is asked of the test, which answers it', async () => {
  const host = await startHost();
  host.send({ id: 'ouvrir', module: 'dialog', command: 'open', args: { multiple: true } });
  const request = await host.next((message) => 'dialog_request' in message);
  assert.equal(request.command, 'open');
  assert.deepEqual(request.args, { multiple: true });
  host.send({ dialog_answer: request.dialog_request, value: ['/tmp/a.pdf'] });
  const reply = await host.next((message) => message.id === 'ouvrir');
  assert.deepEqual(reply.answer, ['/tmp/a.pdf']);

  host.send({ id: 'question', module: 'dialog', command: 'message', args: { buttons: 'YesNo' } });
  await host.next((message) => 'dialog_request' in message);
  const status = host.close();
  const cancelled = await host.next((message) => message.id === 'question');
  assert.equal(cancelled.answer, 'Cancel');
  assert.equal(await status, 0);
});

test('arguments, ids and answers nested 100,000 levels deep are refused and the host lives', async () => {
  const host = await startHost();
  const deep = '['.repeat(100000) + ']'.repeat(100000);
  const cause = 'la valeur est imbriquée sur plus de 64 niveaux.';
  const line = (id, module, command) =>
    `{"id":"${id}","module":"${module}","command":"${command}","args":{"motDePasse":${deep}}}`;
  for (const [module, command] of [['app', 'exporter_tous'], ['app', 'enregistrer_table'],
    ['app', 'ouvrir_table'], ['dialog', 'open'], ['dialog', 'message']]) {
    host.sendLine(line(command, module, command));
    const reply = await host.next((message) => message.id === command);
    assert.equal(reply.error, `Argument « motDePasse » de la commande « ${command} » : ${cause}`);
  }
  host.sendLine(`{"id":${deep},"module":"app","command":"profils"}`);
  const unnamed = await host.next((message) => message.id === null);
  assert.equal(unnamed.answer.length, 19);
  host.sendLine(`{"event":"x","payload":${deep}}`);
  assert.equal((await host.next((message) => message.id === null)).error, 'Événement illisible.');
  const state = await host.call('app', 'etat_utilisateur');
  assert.equal(state.answer.cgu, null);
  assert.equal(await host.close(), 0);
});

test('a call whose id reads is answered under it when another of its texts does not', async () => {
  const host = await startHost();
  const unreadable = [
    String.raw`{"id":7,"module":"app","command":"ouvrir_document","args":{"path":"/tmp/\ud800.pdf"}}`,
    String.raw`{"module":"app","command":"exporter","args":{"destination":"\udc00","ids":[]},"id":"après"}`,
    Buffer.from([...Buffer.from('{"id":[1,{"n":2}],"module":"app","command":"ouvrir_table","args":{"path":"'),
      0xff, 0xfe, ...Buffer.from('"}}')]),
    // Its id cannot be read either: the answer has none.
    String.raw`{"id":"\ud800","module":"app","command":"profils"}`,
  ];
  for (const line of unreadable) host.sendLine(line);
  // Answered once the lines before it are, and the host goes on answering.
  assert.equal((await host.call('app', 'profils')).answer.length, 19);
  const answers = [];
  for (let line = 0; line < unreadable.length; line += 1) {
    answers.push(await host.next((message) => message.error !== undefined));
  }
  assert.deepEqual(answers, [7, 'après', [1, { n: 2 }], null].map(
    (id) => ({ id, error: 'Appel illisible.' })));
  assert.equal(await host.close(), 0);
});

test('a host killed while it exports leaves the whole output or nothing of ours', async () => {
  const { mkdtempSync, readdirSync, readFileSync, rmSync } = await import('node:fs');
  const { tmpdir } = await import('node:os');
  const { join } = await import('node:path');
  const source = join(process.env.ZEPHANE_APP_FIXTURES, 'trente-pages.pdf');
  const folder = mkdtempSync(join(tmpdir(), 'zephane-kill-'));
  for (let round = 0; round < 12; round += 1) {
    const host = await startHost();
    const opened = await host.call('app', 'ouvrir_document', { path: source });
    const ids = opened.answer.analysis.detections.map((detection) => detection.id);
    const output = join(folder, `sortie-${round}.pdf`);
    host.send({ id: 'x', module: 'app', command: 'exporter',
      args: { ids, mode: 'pseudonymiser', destination: output } });
    await new Promise((resolve) => setTimeout(resolve, round * 25));
    await host.kill();
    const names = readdirSync(folder);
    assert.deepEqual(names.filter((name) => name !== `sortie-${round}.pdf` &&
      !/^sortie-\d+\.pdf$/.test(name)), []);
    if (names.includes(`sortie-${round}.pdf`)) {
      assert.match(readFileSync(output, 'latin1'), /%%EOF\s*$/);
    }
  }
  rmSync(folder, { recursive: true, force: true });
});

test('a table save killed where files cannot be made without a name leaves a hidden file the next write removes', async () => {
  const { execFileSync } = await import('node:child_process');
  const { mkdtempSync, readdirSync, rmSync } = await import('node:fs');
  const { tmpdir } = await import('node:os');
  const { join } = await import('node:path');
  const withoutUnnamedFiles = { ZEPHANE_WITHOUT_UNNAMED_FILES: '1' };
  const source = join(process.env.ZEPHANE_APP_FIXTURES, 'note.txt');
  const folder = mkdtempSync(join(tmpdir(), 'zephane-table-'));
  const exportInto = async (host, name) => {
    const opened = await host.call('app', 'ouvrir_document', { path: source });
    const ids = opened.answer.analysis.detections.map((detection) => detection.id);
    const exported = await host.call('app', 'exporter',
      { ids, mode: 'pseudonymiser', destination: join(folder, name) });
    assert.equal(exported.answer.verification.ok, true);
  };
  const hidden = (names) => names.filter((name) => /^\.zephane\.[0-9a-f]{12}\.tmp$/.test(name));

  const host = await startHost(withoutUnnamedFiles);
  await exportInto(host, 'note-pseudonymise.txt');
  // The system kills the host once it writes past 16 bytes: within the table's file.
  execFileSync('prlimit', [`--pid=${host.pid}`, '--fsize=16']);
  host.send({ id: 't', module: 'app', command: 'enregistrer_table',
    args: { destination: join(folder, 'table.csv') } });
  assert.equal((await host.exited()).signal, 'SIGXFSZ');
  const left = readdirSync(folder);
  assert.equal(hidden(left).length, 1);
  assert.deepEqual(left.filter((name) => !hidden(left).includes(name)), ['note-pseudonymise.txt']);

  rmSync(host.folder, { recursive: true, force: true });

  const next = await startHost(withoutUnnamedFiles);
  try {
    await exportInto(next, 'encore.txt');
    assert.deepEqual(readdirSync(folder).sort(), ['encore.txt', 'note-pseudonymise.txt']);
  } finally {
    assert.equal(await next.close(), 0);
    rmSync(folder, { recursive: true, force: true });
  }
});

test('two programs exporting into one folder where files cannot be made without a name never take each other\'s files', async () => {
  const { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } = await import('node:fs');
  const { tmpdir } = await import('node:os');
  const { join } = await import('node:path');
  const source = join(process.env.ZEPHANE_APP_FIXTURES, 'note.txt');
  // In memory, where a write costs little, the two programs' writes meet often.
  const folder = mkdtempSync(join(existsSync('/dev/shm') ? '/dev/shm' : tmpdir(), 'zephane-deux-'));
  const exports = 300;
  const hosts = [await startHost({ ZEPHANE_WITHOUT_UNNAMED_FILES: '1' }),
    await startHost({ ZEPHANE_WITHOUT_UNNAMED_FILES: '1' })];
  try {
    const exportMany = async (host, who) => {
      const opened = await host.call('app', 'ouvrir_document', { path: source });
      const ids = opened.answer.analysis.detections.map((detection) => detection.id);
      const failures = [];
      for (let i = 0; i < exports; i++) {
        // A new name, then one the other program writes too.
        const name = i % 2 === 0 ? `${who}-${i}.txt` : 'commun.txt';
        const exported = await host.call('app', 'exporter',
          { ids, mode: 'masquer', destination: join(folder, name) });
        if (exported.error !== undefined) failures.push(exported.error);
      }
      return failures;
    };
    const failures = await Promise.all([exportMany(hosts[0], 'un'), exportMany(hosts[1], 'deux')]);
    assert.deepEqual(failures, [[], []]);
    const names = readdirSync(folder);
    assert.equal(names.filter((name) => name.startsWith('.zephane.')).length, 0);
    assert.equal(names.length, exports + 1);
    assert.ok(!readFileSync(join(folder, 'un-0.txt'), 'utf8').includes('Dubreuil'));
  } finally {
    for (const host of hosts) assert.equal(await host.close(), 0);
    rmSync(folder, { recursive: true, force: true });
  }
});
