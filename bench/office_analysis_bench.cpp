// Analysis of a generated 5,000-row client workbook, in rows per second, with the reading
// of the same workbook into its text blocks alongside as the reference cost.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "office/writing/package_writer.h"
#include "zephane/office/analysis.h"
#include "zephane/office/text_blocks.h"

namespace {

constexpr int row_count = 5000;

std::string shared_cell(const std::string& ref, std::size_t index) {
  return "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
}

// Columns Nom, Prénom, Téléphone (a number that lost its zero), Ville and a free comment
// that names other clients now and then.
std::string client_workbook() {
  static const char* const surnames[] = {"DURAND", "Lefèvre", "Martin",    "Petit",
                                         "Moreau", "Garnier", "Chevalier", "Rousseau"};
  static const char* const first_names[] = {"Élodie", "Jean", "Camille", "Paul", "Inès"};
  static const char* const cities[] = {"Lyon", "Nantes", "Besançon", "Aix-en-Provence"};
  std::vector<std::string> shared = {"Nom", "Prénom", "Téléphone", "Ville", "Commentaire"};
  std::string cells;
  for (std::size_t c = 0; c < 5; ++c) cells += shared_cell(std::string(1, char('A' + c)) + "1", c);
  for (int row = 2; row <= row_count + 1; ++row) {
    const std::string r = std::to_string(row);
    const auto add = [&](char column, std::string text) {
      cells += shared_cell(column + r, shared.size());
      shared.push_back(std::move(text));
    };
    add('A', std::string(surnames[row % 8]) + std::to_string(row));
    add('B', first_names[row % 5]);
    cells += "<c r=\"C" + r + "\"><v>6" + std::to_string(10000000 + row) + "</v></c>";
    add('D', std::string("69003 ") + cities[row % 4]);
    add('E', row % 10 == 0 ? "Rappeler M. " + std::string(surnames[(row + 3) % 8]) +
                                 std::to_string(row - 7) + " au sujet du dossier"
                           : "RAS");
  }
  std::string strings;
  for (const std::string& s : shared) strings += "<si><t>" + s + "</t></si>";
  const std::vector<zephane::office::ZipEntry> members = {
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"Clients\" r:id=\"rId1\"/></sheets>"
       "</workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
       "</Relationships>"},
      {"xl/sharedStrings.xml", "<sst>" + strings + "</sst>"},
      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + cells + "</sheetData></worksheet>"},
  };
  return zephane::office::write_package(members).value();
}

const std::string& workbook() {
  static const std::string bytes = client_workbook();
  return bytes;
}

void BM_ReadWorkbookBlocks(benchmark::State& state) {
  for (auto _ : state) {
    auto document =
        zephane::office::read_office_document(workbook(), zephane::document::DocumentKind::excel);
    benchmark::DoNotOptimize(zephane::office::document_blocks(document.value()));
  }
  state.counters["rows_per_second"] = benchmark::Counter(
      static_cast<double>(row_count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadWorkbookBlocks)->Unit(benchmark::kMillisecond);

void BM_AnalyseWorkbook(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(zephane::office::analyse_office_document(
        workbook(), zephane::document::DocumentKind::excel, {}));
  }
  state.counters["rows_per_second"] = benchmark::Counter(
      static_cast<double>(row_count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AnalyseWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace
