#!/usr/bin/env node
// Writes the window benchmark's documents into the folder it is given: the interface
// benchmark's workbook of 20,000 rows, a CSV file of 20,000 people, a PDF of 300 pages and
// one of 3 pages, whose small answer shows what drawing a first page costs by itself.
// Usage: node documents.js <folder>
'use strict';

const { writeFixture } = require('../../ui-tests/lib/fixtures');
const { longWorkbook, peopleCsv, longPdf } = require('../../ui-tests/lib/big-fixtures');

const folder = process.argv[2];
writeFixture(folder, 'clients.xlsx', longWorkbook(20000));
writeFixture(folder, 'personnes.csv', peopleCsv(20000));
writeFixture(folder, 'trois-cents-pages.pdf', longPdf(300));
writeFixture(folder, 'trois-pages.pdf', longPdf(3));
