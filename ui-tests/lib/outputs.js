// Folders of documents for the export journeys, and independent readers of what was written.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { textPdf, writeFixture, LETTER } = require('./fixtures');
const { startSession } = require('./session');
const { LONG_STEP_DEADLINE } = require('./waits');

const APP_FIXTURES = path.resolve(__dirname, '../../app/tests/fixtures');

/** A folder of source documents for one test, removed when it ends. */
function workFolder(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-export-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  return {
    folder,
    pdf: (name, pages = [LETTER]) => writeFixture(folder, name, textPdf(pages)),
    text: (name, lines = LETTER) => writeFixture(folder, name, lines.join('\n') + '\n'),
    /** A Word letter whose person also stands in a part the writer leaves alone. */
    refusedDocx: (name) => {
      const file = path.join(folder, name);
      fs.copyFileSync(path.join(APP_FIXTURES, 'convocation.docx'), file);
      const extra = fs.mkdtempSync(path.join(folder, 'part-'));
      fs.mkdirSync(path.join(extra, 'customXml'));
      fs.writeFileSync(path.join(extra, 'customXml/item1.xml'), '<client>Rémi Castagnet</client>');
      execFileSync('zip', ['-q', file, 'customXml/item1.xml'], { cwd: extra });
      fs.rmSync(extra, { recursive: true });
      return file;
    },
    /** The Word letter as a document with macros, `.docm`, as Word saves one. */
    macroDocx: (name) => {
      const file = path.join(folder, name);
      fs.copyFileSync(path.join(APP_FIXTURES, 'convocation.docx'), file);
      const extra = fs.mkdtempSync(path.join(folder, 'part-'));
      const types = execFileSync('unzip', ['-p', file, '[[]Content_Types].xml'], {
        encoding: 'utf8',
      });
      fs.writeFileSync(
        path.join(extra, '[Content_Types].xml'),
        types.replace(
          'application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml',
          'application/vnd.ms-word.document.macroEnabled.main+xml',
        ),
      );
      execFileSync('zip', ['-q', file, '[Content_Types].xml'], { cwd: extra });
      fs.rmSync(extra, { recursive: true });
      return file;
    },
    sub: (name) => {
      const sub = path.join(folder, name);
      fs.mkdirSync(sub);
      return sub;
    },
  };
}

/** The text of a PDF as pdftotext reads it; a reader that fails fails the test. */
function pdfText(file) {
  return execFileSync('pdftotext', ['-enc', 'UTF-8', file, '-'], { encoding: 'utf8' });
}

/** One XML part of an Office package, as unzip reads it. */
function packagePart(file, part) {
  return execFileSync('unzip', ['-p', file, part], { encoding: 'utf8' });
}

/** Fails when any of `values` can still be read in `text` (white space ignored). */
function assertNoneReadable(text, values, where) {
  const flat = text.replace(/\s+/g, '');
  for (const value of values) {
    assert.equal(
      flat.includes(value.replace(/\s+/g, '')),
      false,
      `« ${value} » is readable in ${where}`,
    );
  }
}

/** Opens files through the home screen's open dialog; resolves once their tabs are shown. */
async function openFiles(session, files) {
  const { page } = session;
  const before = await page.evaluate(() => state.tabs.length);
  session.answerDialog('open', files);
  await page.click('#btnOpen2');
  await page.waitForFunction(
    (count) => state.tabs.length === count && document.getElementById('busy').hidden,
    before + files.length,
  );
}

/** A session with the documents `make(docs)` writes open in tabs: {docs, session, page, files}. */
async function sessionWith(t, make) {
  const docs = workFolder(t);
  const files = make(docs);
  const session = await startSession(t);
  await openFiles(session, files);
  return { docs, session, page: session.page, files };
}

/** Lets the page work until `check()` holds: a chain of calls and dialogs has gone far enough. */
async function settleUntil(session, check) {
  await session.until(
    'the page gone as far as the expected step',
    async () => {
      await session.settle();
      return check();
    },
    true,
  );
}

/**
 * Exports the shown document in pseudonymisation mode, its table encrypted with `password`;
 * resolves once `until` shows (by default, the table saved, whose key derivation is made to
 * be slow).
 */
async function exportWithTable(
  session,
  output,
  password,
  { until = '#modalBody .table-saved' } = {},
) {
  const { page } = session;
  await page.click('#modeSwitch [data-value=pseudonymiser]');
  await page.click('#btnExport');
  await page.fill('#modalBody input[type=password] >> nth=0', password);
  await page.fill('#modalBody input[type=password] >> nth=1', password);
  session.answerDialog('save', output);
  await page.click('#modalActions >> text=Choisir le fichier…');
  await page.waitForSelector(until, { timeout: LONG_STEP_DEADLINE });
}

module.exports = {
  workFolder,
  openFiles,
  sessionWith,
  settleUntil,
  exportWithTable,
  pdfText,
  packagePart,
  assertNoneReadable,
};
