// Documents at the sizes users have, made when a journey or a benchmark needs them rather
// than kept in the repository: long workbooks, CSV files and PDFs.
'use strict';

const { textPdf, workbook } = require('./fixtures');

const FIRST_NAMES = ['Claire', 'Louis', 'Inès', 'Marc', 'Sophie', 'Hugo', 'Léa', 'Paul'];

/** The data row `n` (from 1): a person's e-mail address and telephone number, both detected. */
function personRow(n) {
  const first = FIRST_NAMES[n % FIRST_NAMES.length];
  const phone = String(n).padStart(8, '0').replace(/(..)(..)(..)(..)/, '$1 $2 $3 $4');
  return [`Client ${n}`, `${first.toLowerCase()}.martin${n}@exemple.fr`, `06 ${phone}`];
}

const HEADER = ['Référence', 'Contact', 'Portable'];

const LAST_NAMES = ['Martin', 'Bernard', 'Dubois', 'Thomas', 'Robert', 'Richard', 'Petit'];

/** The row `n` of a list of people: a full name, then the e-mail and telephone of `personRow`. */
function namedRow(n) {
  const [, email, phone] = personRow(n);
  const name = `${FIRST_NAMES[n % FIRST_NAMES.length]} ${LAST_NAMES[n % LAST_NAMES.length]}`;
  return [name, email, phone];
}

const csvText = (rows) => rows.map((fields) => fields.join(';')).join('\n') + '\n';

/** A workbook of one sheet with a header row and `rows` rows, two detections a row. */
function longWorkbook(rows) {
  return workbook([HEADER, ...Array.from({ length: rows }, (_, i) => personRow(i + 1))]);
}

/** A CSV file with a header line and `lines` lines, two detections a line. */
function longCsv(lines) {
  return csvText([HEADER, ...Array.from({ length: lines }, (_, i) => personRow(i + 1))]);
}

/** A CSV file of `lines` people, each with a name, an e-mail and a telephone: three detections a line. */
function peopleCsv(lines) {
  return csvText([
    ['Nom', 'Courriel', 'Téléphone'],
    ...Array.from({ length: lines }, (_, i) => namedRow(i + 1)),
  ]);
}

/**
 * A CSV file of `lines` people in six columns, wider than a window: a name, an e-mail, a
 * telephone, a street address, a file reference and a long remark.
 */
function wideCsv(lines) {
  return csvText([
    ['Nom', 'Courriel', 'Téléphone', 'Adresse', 'Référence du dossier', 'Remarque'],
    ...Array.from({ length: lines }, (_, i) => [
      ...namedRow(i + 1),
      `${(i % 90) + 1} avenue des Tilleuls, 69003 Lyon`,
      `Dossier n° ${String(i + 1).padStart(6, '0')}`,
      'Pièces reçues par courrier, à vérifier avant la signature du contrat de location',
    ]),
  ]);
}

/**
 * A workbook of `rows` people in the six columns of `wideCsv`, each remark dated: seven
 * detections a row.
 */
function wideWorkbook(rows) {
  return workbook([
    ['Nom', 'Courriel', 'Téléphone', 'Adresse', 'Référence du dossier', 'Remarque'],
    ...Array.from({ length: rows }, (_, i) => [
      ...namedRow(i + 1),
      `${(i % 90) + 1} avenue des Tilleuls, 69003 Lyon`,
      `Dossier n° ${String(i + 1).padStart(6, '0')}`,
      `Pièces reçues le ${String((i % 28) + 1).padStart(2, '0')}/03/2024, à vérifier avant la signature du contrat de location`,
    ]),
  ]);
}

/** A PDF of `pages` A4 pages of 40 lines, each naming a person and an address. */
function longPdf(pages) {
  const lines = (n) =>
    Array.from(
      { length: 40 },
      (_, i) => `Page ${n}, ligne ${i + 1} : Madame Claire BERTRAND, 12 rue des Lilas.`,
    );
  return textPdf(Array.from({ length: pages }, (_, i) => lines(i + 1)));
}

module.exports = {
  longWorkbook,
  longCsv,
  peopleCsv,
  wideCsv,
  wideWorkbook,
  longPdf,
  personRow,
  namedRow,
};
