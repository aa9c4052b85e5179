// Documents at the sizes users have, made when a journey or a benchmark needs them rather
// than kept in the repository: a long workbook and a long CSV file.
'use strict';

const { workbook } = require('./fixtures');

const FIRST_NAMES = ['Claire', 'Louis', 'Inès', 'Marc', 'Sophie', 'Hugo', 'Léa', 'Paul'];

/** The data row `n` (from 1): a person's e-mail address and telephone number, both detected. */
function personRow(n) {
  const first = FIRST_NAMES[n % FIRST_NAMES.length];
  const phone = String(n).padStart(8, '0').replace(/(..)(..)(..)(..)/, '$1 $2 $3 $4');
  return [`Client ${n}`, `${first.toLowerCase()}.martin${n}@exemple.fr`, `06 ${phone}`];
}

const HEADER = ['Référence', 'Contact', 'Portable'];

/** A workbook of one sheet with a header row and `rows` rows, two detections a row. */
function longWorkbook(rows) {
  return workbook([HEADER, ...Array.from({ length: rows }, (_, i) => personRow(i + 1))]);
}

/** A CSV file with a header line and `lines` lines, two detections a line. */
function longCsv(lines) {
  const all = [HEADER, ...Array.from({ length: lines }, (_, i) => personRow(i + 1))];
  return all.map((fields) => fields.join(';')).join('\n') + '\n';
}

module.exports = { longWorkbook, longCsv, personRow };
