#!/usr/bin/env node
// Writes the window benchmark's documents into the folder it is given: a workbook of 20,000
// rows in six columns (140,000 detections), a CSV file of 20,000 people, a PDF of 300 pages
// and one of 3 pages, whose small answer shows what drawing a first page costs by itself;
// and the workbook again with a part that names one of its people and that the export leaves
// as it is, so that its verification refuses it.
// Usage: node documents.js <folder>
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { writeFixture } = require('../../ui-tests/lib/fixtures');
const { wideWorkbook, peopleCsv, longPdf } = require('../../ui-tests/lib/big-fixtures');

const folder = process.argv[2];
const workbook = writeFixture(folder, 'clients.xlsx', wideWorkbook(20000));
writeFixture(folder, 'personnes.csv', peopleCsv(20000));
writeFixture(folder, 'trois-cents-pages.pdf', longPdf(300));
writeFixture(folder, 'trois-pages.pdf', longPdf(3));

const refused = path.join(folder, 'export-clients.xlsx');
fs.copyFileSync(workbook, refused);
const part = fs.mkdtempSync(path.join(folder, 'part-'));
fs.mkdirSync(path.join(part, 'customXml'));
fs.writeFileSync(path.join(part, 'customXml/item1.xml'), '<client>Claire Bernard</client>');
execFileSync('zip', ['-q', refused, 'customXml/item1.xml'], { cwd: part });
fs.rmSync(part, { recursive: true });
