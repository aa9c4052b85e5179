// Small documents made by the tests: text PDFs with real text layers, and plain files.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const escapePdfText = (text) => text.replace(/[\\()]/g, (c) => '\\' + c);

/**
 * A PDF of A4 pages whose lines are drawn in Helvetica (WinAnsi, so French accents read
 * back), one list of lines per page; a page may instead be {lines, rotate} to be turned.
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
  const kids = pages.map((entry) => {
    const { lines, rotate } = Array.isArray(entry) ? { lines: entry } : entry;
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
          (rotate ? `/Rotate ${rotate} ` : '') +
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

/** A folder for the test `t`, removed when it ends. */
function testFolder(t) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zephane-docs-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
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

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

/** A ZIP archive of stored (uncompressed) members, given as [name, text] pairs. */
function zipStored(members) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, text] of members) {
    const data = Buffer.from(text);
    const file = Buffer.from(name);
    const crc = crc32(data);
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt16LE(0x21, 12);
    head.writeUInt32LE(crc, 14);
    head.writeUInt32LE(data.length, 18);
    head.writeUInt32LE(data.length, 22);
    head.writeUInt16LE(file.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(0x21, 14);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(file.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(head, file, data);
    centrals.push(central, file);
    offset += head.length + file.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(members.length, 8);
  end.writeUInt16LE(members.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

const xmlEscape = (text) =>
  text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

/**
 * A workbook of one sheet, named `sheet`: `rows` is a list of rows, each a list of texts
 * (empty: no cell).
 */
function workbook(rows, sheet = 'Feuil1') {
  const strings = [];
  const cells = rows.map((row, r) => {
    const values = row
      .map((text, c) => {
        if (text === '') return '';
        strings.push(text);
        const ref = String.fromCharCode(65 + c) + (r + 1);
        return `<c r="${ref}" t="s"><v>${strings.length - 1}</v></c>`;
      })
      .join('');
    return `<row r="${r + 1}">${values}</row>`;
  });
  const XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>';
  const MAIN = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
  const RELS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
  const PKG = 'http://schemas.openxmlformats.org/package/2006/relationships';
  const TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml';
  return zipStored([
    [
      '[Content_Types].xml',
      `${XML}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
        '<Default Extension="xml" ContentType="application/xml"/>' +
        `<Override PartName="/xl/workbook.xml" ContentType="${TYPE}.sheet.main+xml"/>` +
        `<Override PartName="/xl/worksheets/sheet1.xml" ContentType="${TYPE}.worksheet+xml"/>` +
        `<Override PartName="/xl/sharedStrings.xml" ContentType="${TYPE}.sharedStrings+xml"/></Types>`,
    ],
    [
      '_rels/.rels',
      `${XML}<Relationships xmlns="${PKG}"><Relationship Id="rId1" ` +
        `Type="${RELS}/officeDocument" Target="xl/workbook.xml"/></Relationships>`,
    ],
    [
      'xl/workbook.xml',
      `${XML}<workbook xmlns="${MAIN}" xmlns:r="${RELS}"><sheets>` +
        `<sheet name="${xmlEscape(sheet)}" sheetId="1" r:id="rId1"/></sheets></workbook>`,
    ],
    [
      'xl/_rels/workbook.xml.rels',
      `${XML}<Relationships xmlns="${PKG}">` +
        `<Relationship Id="rId1" Type="${RELS}/worksheet" Target="worksheets/sheet1.xml"/>` +
        `<Relationship Id="rId2" Type="${RELS}/sharedStrings" Target="sharedStrings.xml"/>` +
        '</Relationships>',
    ],
    [
      'xl/worksheets/sheet1.xml',
      `${XML}<worksheet xmlns="${MAIN}"><sheetData>${cells.join('')}</sheetData></worksheet>`,
    ],
    [
      'xl/sharedStrings.xml',
      `${XML}<sst xmlns="${MAIN}" count="${strings.length}" uniqueCount="${strings.length}">` +
        strings.map((text) => `<si><t xml:space="preserve">${xmlEscape(text)}</t></si>`).join('') +
        '</sst>',
    ],
  ]);
}

// The documents the host's own tests open: a three-page PDF, a text with an emoji before a
// name, a workbook of 2,500 rows with a hidden sheet, a CSV file.
const HOST_FIXTURES = path.resolve(__dirname, '../../app/tests/fixtures');
const hostFixture = (name) => path.join(HOST_FIXTURES, name);

module.exports = { textPdf, workbook, testFolder, writeFixture, hostFixture, LETTER };
