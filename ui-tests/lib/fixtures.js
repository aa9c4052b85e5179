// Small documents made by the tests: text PDFs with real text layers, and plain files.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const escapePdfText = (text) => text.replace(/[\\()]/g, (c) => '\\' + c);

/**
 * A PDF of A4 pages whose lines are drawn in Helvetica (WinAnsi, so French accents read
 * back), one list of lines per page.
 */
function textPdf(pages) {
  const objects = [];
  const add = (body) => {
    objects.push(body);
    return objects.length;
  };
  const catalog = add(null);
  const tree = add(null);
  const font = add(
    Buffer.from(
      '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>',
    ),
  );
  const kids = pages.map((lines) => {
    const content = ['BT', '/F1 12 Tf', '72 770 Td', '16 TL']
      .concat(lines.map((line) => `(${escapePdfText(line)}) '`))
      .concat('ET')
      .join('\n');
    const stream = Buffer.from(content, 'latin1');
    const contents = add(
      Buffer.concat([
        Buffer.from(`<< /Length ${stream.length} >>\nstream\n`),
        stream,
        Buffer.from('\nendstream'),
      ]),
    );
    return add(
      Buffer.from(
        `<< /Type /Page /Parent ${tree} 0 R /MediaBox [0 0 595 842] ` +
          `/Resources << /Font << /F1 ${font} 0 R >> >> /Contents ${contents} 0 R >>`,
      ),
    );
  });
  objects[catalog - 1] = Buffer.from(`<< /Type /Catalog /Pages ${tree} 0 R >>`);
  objects[tree - 1] = Buffer.from(
    `<< /Type /Pages /Kids [${kids.map((kid) => `${kid} 0 R`).join(' ')}] /Count ${kids.length} >>`,
  );

  const parts = [Buffer.from('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n', 'latin1')];
  let offset = parts[0].length;
  const offsets = objects.map((body, i) => {
    const object = Buffer.concat([
      Buffer.from(`${i + 1} 0 obj\n`),
      body,
      Buffer.from('\nendobj\n'),
    ]);
    parts.push(object);
    const at = offset;
    offset += object.length;
    return at;
  });
  const xref = [`xref\n0 ${objects.length + 1}\n`, '0000000000 65535 f \n']
    .concat(offsets.map((at) => `${String(at).padStart(10, '0')} 00000 n \n`))
    .concat(
      `trailer\n<< /Size ${objects.length + 1} /Root ${catalog} 0 R >>\nstartxref\n${offset}\n%%EOF\n`,
    )
    .join('');
  parts.push(Buffer.from(xref));
  return Buffer.concat(parts);
}

/** Writes `content` (a buffer or a string) to `folder/name` and gives its path. */
function writeFixture(folder, name, content) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, content);
  return file;
}

const LETTER = [
  'Madame Claire BERTRAND',
  '12 rue des Lilas, 69003 Lyon',
  'Courriel : claire.bertrand@exemple.fr',
  'IBAN : FR76 3000 6000 0112 3456 7890 189',
];

// The documents the host's own tests open: a three-page PDF, a text with an emoji before a
// name, a workbook of 2,500 rows with a hidden sheet, a CSV file.
const HOST_FIXTURES = path.resolve(__dirname, '../../app/tests/fixtures');
const hostFixture = (name) => path.join(HOST_FIXTURES, name);

module.exports = { textPdf, writeFixture, hostFixture, LETTER };
